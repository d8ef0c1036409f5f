#include "app/qt_platform_timers.h"

#include <QObject>

int QtPlatformTimers::StartTimer(int /*id*/, int periodMs) {
  if (!target_) return 0;
  // Coarse timers may fire up to 5% early; pacing wants the period honoured.
  return target_->startTimer(periodMs < 1 ? 1 : periodMs, Qt::PreciseTimer);
}

void QtPlatformTimers::StopTimer(int platformId) {
  if (target_ && platformId > 0) target_->killTimer(platformId);
}
