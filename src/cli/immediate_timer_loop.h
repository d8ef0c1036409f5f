// A timer service for the headless decoder: file replays run as fast as the machine
// allows, so every registered timer fires again at once until it is cancelled.
#pragma once

#include "platform/timer_service.h"

class ImmediateTimerLoop : public TimerService {
 public:
  int Register(int kind, CTimerClient* client, int periodMs) override;
  void Cancel(int id) override;
  // Fires the active timers, lowest id first, until none is left or `stop` is set.
  void Run(const bool& stop);
  // Fires the lowest active timer once; false when none is active.
  bool FireFirst();

 private:
  struct Entry {
    int kind = 0;
    CTimerClient* client = nullptr;
  };
  Entry entries_[6];  // ids 1..5
};
