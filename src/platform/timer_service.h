// Periodic ticks for the data sources. The main frame keeps five timers, ids 1 to 5.
#pragma once

enum TimerKind {
  kTimerPacing = 1026,      // file and random sources
  kTimerWatchdog = 1035,    // serial watchdog
  kTimerBreakEnd = 1036,    // end of a serial break
  kTimerReadPoll = 1037,    // serial read poll
};

class CTimerClient {
 public:
  virtual ~CTimerClient() = default;
  virtual void OnTimer(int kind) = 0;
};

class TimerService {
 public:
  virtual ~TimerService() = default;
  // Returns the timer id 1..5, or 0 when all five are in use (no timer started).
  virtual int Register(int kind, CTimerClient* client, int periodMs) = 0;
  // Ids of 0 or below are ignored.
  virtual void Cancel(int id) = 0;
};
