// The timer table's platform side: Qt timers started on the main frame, whose
// timerEvent routes each tick back through the table.
#pragma once

#include "platform/timer_table.h"

class QObject;

class QtPlatformTimers : public PlatformTimers {
 public:
  // The target may be set later, once the main frame exists; until then no timer starts.
  explicit QtPlatformTimers(QObject* target = nullptr) : target_(target) {}
  void SetTarget(QObject* target) { target_ = target; }

  int StartTimer(int id, int periodMs) override;
  void StopTimer(int platformId) override;

 private:
  QObject* target_;
};
