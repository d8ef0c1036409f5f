// Drives the message log's flush from the desktop program's event loop, so that a line
// reaches the file within a second, and brings the menus and tool bar up to date when
// logging has ended by itself (a full disk, a vanished file).
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

class MessageLog;

class CLogFlushTimer : public QObject {
  Q_OBJECT

 public:
  // `loggingEnded` runs once each time logging has ended by itself.
  CLogFlushTimer(MessageLog& log, std::function<void()> loggingEnded, QObject* parent = nullptr);

  // One period of the timer; the failure message, if any, is shown from here.
  void Tick();

 private:
  MessageLog& log_;
  std::function<void()> loggingEnded_;
  QTimer timer_;
  uint64_t failuresSeen_ = 0;
};
