#include "cli/real_time_timer_loop.h"

#include <algorithm>
#include <vector>

RealTimeTimerLoop::RealTimeTimerLoop(const Clock& clock, Sleep sleep)
    : clock_(clock), sleep_(std::move(sleep)) {}

void RealTimeTimerLoop::Wait(int ms) {
  if (sleep_) {
    sleep_(ms);
    return;
  }
  std::vector<FdWatched*> watched;
  for (int id = 1; id <= 5; ++id) {
    FdWatched* w = entries_[id].watched;
    if (w && std::find(watched.begin(), watched.end(), w) == watched.end()) watched.push_back(w);
  }
  // Servicing may cancel timers or destroy their clients; the loop looks afresh after.
  PollOnce(watched, ms);
}

int RealTimeTimerLoop::Register(int kind, CTimerClient* client, int periodMs) {
  for (int id = 1; id <= 5; ++id) {
    if (!entries_[id].client) {
      const int period = std::max(periodMs, 1);
      entries_[id] = {kind, client, period, clock_.NowMs() + static_cast<uint64_t>(period),
                      dynamic_cast<FdWatched*>(client)};
      return id;
    }
  }
  return 0;
}

void RealTimeTimerLoop::Cancel(int id) {
  if (id >= 1 && id <= 5) entries_[id] = {};
}

void RealTimeTimerLoop::Run(uint64_t deadlineMs, const std::function<bool()>& stop) {
  for (;;) {
    if (stop && stop()) return;
    const uint64_t now = clock_.NowMs();
    if (deadlineMs && now >= deadlineMs) return;
    int next = 0;
    for (int id = 1; id <= 5; ++id) {
      if (entries_[id].client && (!next || entries_[id].dueMs < entries_[next].dueMs)) next = id;
    }
    uint64_t wakeAt = next ? entries_[next].dueMs : now + kIdleSleepMs;
    if (deadlineMs) wakeAt = std::min(wakeAt, deadlineMs);
    if (wakeAt > now) {
      Wait(static_cast<int>(std::min<uint64_t>(wakeAt - now, kIdleSleepMs)));
      continue;
    }
    if (!next) continue;
    Entry& e = entries_[next];
    // A tick that came late is not made up for: the next one is a whole period on.
    e.dueMs += static_cast<uint64_t>(e.periodMs);
    if (e.dueMs <= now) e.dueMs = now + static_cast<uint64_t>(e.periodMs);
    const Entry fired = e;
    fired.client->OnTimer(fired.kind);  // may cancel, re-register or destroy its client
  }
}
