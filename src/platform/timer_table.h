// The main frame's five timers. Entry n always answers to timer id n; the platform's
// own timer ids are kept beside it so that ticks can be routed back.
#pragma once

#include "platform/timer_service.h"

// What the table needs from the window system: periodic timers by id.
class PlatformTimers {
 public:
  virtual ~PlatformTimers() = default;
  // Returns the platform's id of the new timer, 0 on failure.
  virtual int StartTimer(int id, int periodMs) = 0;
  virtual void StopTimer(int platformId) = 0;
};

class TimerTable : public TimerService {
 public:
  static constexpr int kEntries = 5;

  explicit TimerTable(PlatformTimers& platform) : platform_(platform) {}
  ~TimerTable() override;
  TimerTable(const TimerTable&) = delete;
  TimerTable& operator=(const TimerTable&) = delete;

  int Register(int kind, CTimerClient* client, int periodMs) override;
  void Cancel(int id) override;
  // Routes a platform tick. While the data source is closed the timer is stopped
  // instead. Returns false when no entry has that platform id.
  bool Tick(int platformTimerId, bool dataSourceOpen);
  void CancelAll();
  bool InUse(int id) const;

 private:
  struct Entry {
    int timerId = 0;  // the platform's id; 0 = free
    int kind = 0;
    CTimerClient* client = nullptr;
  };

  PlatformTimers& platform_;
  Entry entries_[kEntries];
};
