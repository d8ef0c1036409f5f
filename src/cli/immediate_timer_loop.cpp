/*
 * Keeps up to five timer slots, ids 1 to 5, and ignores the period. Run and FireFirst call OnTimer
 * on active slots directly instead of waiting.
 */
#include "cli/immediate_timer_loop.h"

int ImmediateTimerLoop::Register(int kind, CTimerClient* client, int /*periodMs*/) {
  for (int id = 1; id <= 5; ++id) {
    if (!entries_[id].client) {
      entries_[id] = {kind, client};
      return id;
    }
  }
  // 0 means all five slots are taken.
  return 0;
}

void ImmediateTimerLoop::Cancel(int id) {
  if (id >= 1 && id <= 5) entries_[id] = {};
}

void ImmediateTimerLoop::Run(const bool& stop) {
  bool fired = true;
  while (fired && !stop) {
    fired = false;
    for (int id = 1; id <= 5 && !stop; ++id) {
      // The entry is copied, so a client that cancels or re-registers inside OnTimer does not
      // change the entry being fired.
      Entry e = entries_[id];
      if (!e.client) continue;
      fired = true;
      e.client->OnTimer(e.kind);  // may cancel, re-register or destroy its client
    }
  }
}

bool ImmediateTimerLoop::FireFirst() {
  for (int id = 1; id <= 5; ++id) {
    Entry e = entries_[id];
    if (!e.client) continue;
    e.client->OnTimer(e.kind);
    return true;
  }
  return false;
}
