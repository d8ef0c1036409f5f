// A timer service for live decoding: each registered timer fires when its period has
// passed on the clock, and the loop sleeps in between, as the desktop program's
// timers do. A timer client that also owns descriptors (the serial port) has them
// watched while its timer is registered, so its input is read as soon as it arrives.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/clock.h"
#include "platform/fd_watch.h"
#include "platform/timer_service.h"

class RealTimeTimerLoop : public TimerService {
 public:
  // Sleeps at most `ms`; may return early (a signal).
  using Sleep = std::function<void(int ms)>;

  // Without `sleep`, poll() waits on the watched descriptors, so input or a signal ends
  // the wait at once; with it, descriptors are not watched.
  explicit RealTimeTimerLoop(const Clock& clock, Sleep sleep = {});

  int Register(int kind, CTimerClient* client, int periodMs) override;
  void Cancel(int id) override;
  // Fires due timers, earliest first (lowest id among equals), until the clock
  // reaches `deadlineMs` (0: no deadline) or `stop` returns true.
  void Run(uint64_t deadlineMs, const std::function<bool()>& stop);

 private:
  struct Entry {
    int kind = 0;
    CTimerClient* client = nullptr;
    int periodMs = 0;
    uint64_t dueMs = 0;
    FdWatched* watched = nullptr;
  };
  static constexpr int kIdleSleepMs = 100;

  void Wait(int ms);

  const Clock& clock_;
  Sleep sleep_;
  Entry entries_[6];  // ids 1..5
};
