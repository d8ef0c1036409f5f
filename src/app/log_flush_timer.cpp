#include "app/log_flush_timer.h"

#include "document/message_log.h"

CLogFlushTimer::CLogFlushTimer(MessageLog& log, std::function<void()> loggingEnded, QObject* parent)
    : QObject(parent), log_(log), loggingEnded_(std::move(loggingEnded)) {
  connect(&timer_, &QTimer::timeout, this, &CLogFlushTimer::Tick);
  timer_.start(MessageLog::kFlushTickMs);
}

void CLogFlushTimer::Tick() {
  // The failure box may run a nested event loop that ticks again; whichever tick sees
  // the log closed first tells the frame.
  const bool open = log_.FlushIfDue();
  if (wasOpen_ && !open) {
    wasOpen_ = false;
    if (loggingEnded_) loggingEnded_();
  } else {
    wasOpen_ = open;
  }
}
