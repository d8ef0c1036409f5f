/*
 * Maps kEntries slots to platform timers and their clients. Register takes the lowest free slot,
 * starts a platform timer numbered by that slot and returns the slot number. Tick finds an
 * incoming platform id and calls its client, or cancels the timer when no data source is open.
 */
#include "platform/timer_table.h"

TimerTable::~TimerTable() {
  CancelAll();
}

int TimerTable::Register(int kind, CTimerClient* client, int periodMs) {
  if (!client) return 0;
  for (int n = 1; n <= kEntries; ++n) {
    Entry& entry = entries_[n - 1];
    if (entry.timerId != 0) continue;
    int platformId = platform_.StartTimer(n, periodMs);
    // A platform failure leaves the slot free and returns 0 without trying the other slots.
    if (platformId == 0) return 0;
    entry = Entry{platformId, kind, client};
    return n;
  }
  return 0;
}

void TimerTable::Cancel(int id) {
  if (id < 1 || id > kEntries) return;
  Entry& entry = entries_[id - 1];
  if (entry.timerId == 0) return;
  platform_.StopTimer(entry.timerId);
  entry = Entry{};
}

bool TimerTable::Tick(int platformTimerId, bool dataSourceOpen) {
  // A platform id of 0 marks a free entry, so it must never match.
  if (platformTimerId == 0) return false;
  for (int n = 1; n <= kEntries; ++n) {
    const Entry& entry = entries_[n - 1];
    if (entry.timerId != platformTimerId) continue;
    if (!dataSourceOpen) {
      // With no source open, the tick stops its own timer instead of reaching the client.
      Cancel(n);
      return true;
    }
    // The client may cancel or register timers, or be destroyed, inside OnTimer:
    // nothing of the entry is touched once it has been called.
    CTimerClient* client = entry.client;
    const int kind = entry.kind;
    client->OnTimer(kind);
    return true;
  }
  return false;
}

void TimerTable::CancelAll() {
  for (int n = 1; n <= kEntries; ++n) Cancel(n);
}

bool TimerTable::InUse(int id) const {
  return id >= 1 && id <= kEntries && entries_[id - 1].timerId != 0;
}
