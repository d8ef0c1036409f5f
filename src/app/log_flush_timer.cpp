#include "app/log_flush_timer.h"

#include "document/message_log.h"

CLogFlushTimer::CLogFlushTimer(MessageLog& log, std::function<void()> loggingEnded, QObject* parent)
    : QObject(parent), log_(log), loggingEnded_(std::move(loggingEnded)) {
  connect(&timer_, &QTimer::timeout, this, &CLogFlushTimer::Tick);
  failuresSeen_ = log_.Failures();
  timer_.start(MessageLog::kFlushTickMs);
}

void CLogFlushTimer::Tick() {
  log_.FlushIfDue();
  // Counted, not watched tick by tick: a log that fails before any tick saw it open (a
  // busy event loop, a failed write on the receive path) still ends in the menus. The
  // failure box may run a nested event loop that ticks again; whichever tick sees the
  // new count first tells the frame.
  if (log_.Failures() == failuresSeen_) return;
  failuresSeen_ = log_.Failures();
  if (loggingEnded_) loggingEnded_();
}
