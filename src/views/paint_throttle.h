// Caps how often a busy view repaints: the first change after a quiet spell shows at
// once, later changes within the interval are painted together when it ends. A replay
// can deliver thousands of records a second; the eye needs a few dozen frames.
#pragma once

#include <QElapsedTimer>
#include <set>
#include <QTimer>
#include <QWidget>

class PaintThrottle {
 public:
  explicit PaintThrottle(QWidget* widget, int intervalMs = 40)
      : widget_(widget), interval_(intervalMs) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Release(); });
    Throttles().insert(this);
  }
  ~PaintThrottle() { Throttles().erase(this); }
  PaintThrottle(const PaintThrottle&) = delete;
  PaintThrottle& operator=(const PaintThrottle&) = delete;

  // Called before each change of what the widget shows.
  void Touch() {
    if (held_) return;
    if (!lastPaint_.isValid() || lastPaint_.elapsed() >= interval_) {
      lastPaint_.start();
      return;
    }
    held_ = true;
    widget_->setUpdatesEnabled(false);
    timer_.start(static_cast<int>(interval_ - lastPaint_.elapsed()));
  }

  // Paints every held view now: a picture of the window must not catch a view with
  // its updates switched off.
  static void ReleaseAll() {
    for (PaintThrottle* t : Throttles())
      if (t->held_) {
        t->timer_.stop();
        t->Release();
      }
  }

 private:
  static std::set<PaintThrottle*>& Throttles() {
    static std::set<PaintThrottle*> all;
    return all;
  }

  void Release() {
    held_ = false;
    lastPaint_.start();
    widget_->setUpdatesEnabled(true);  // repaints the whole widget once
  }

  QWidget* widget_;
  int interval_;
  bool held_ = false;
  QElapsedTimer lastPaint_;
  QTimer timer_;
};
