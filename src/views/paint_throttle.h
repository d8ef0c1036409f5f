// Caps how often a busy view repaints: the first change after a quiet spell shows at
// once, later changes within the interval are painted together when it ends. A replay
// can deliver thousands of records a second; the eye needs a few dozen frames.
#pragma once

#include <QElapsedTimer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <set>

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

  // Called before each change of what the widget shows. Holds the widget's updates
  // until the interval ends.
  void Touch() {
    if (held_) return;
    if (Quiet()) return;
    held_ = true;
    widget_->setUpdatesEnabled(false);
    Arm();
  }

  // Asks for a repaint of an area, for widgets that paint their latest state from
  // off-screen images: updates stay enabled, so a picture of the widget taken in
  // between is never stale; only the repaint is deferred, and the areas deferred in
  // one interval are painted as their bounding box.
  void Update(const QRect& area) {
    if (area.isEmpty()) return;
    if (!pending_.isEmpty()) {
      pending_ |= area;
      return;
    }
    if (!held_ && Quiet()) {
      widget_->update(area);
      return;
    }
    pending_ = area;
    Arm();
  }

  // Paints every held view now: a picture of the window must not catch a view with
  // its updates switched off.
  static void ReleaseAll() {
    for (PaintThrottle* t : Throttles())
      if (t->held_ || !t->pending_.isEmpty()) {
        t->timer_.stop();
        t->Release();
      }
  }

 private:
  static std::set<PaintThrottle*>& Throttles() {
    static std::set<PaintThrottle*> all;
    return all;
  }

  // True, and a new interval begun, when the last paint is an interval or more ago.
  bool Quiet() {
    if (lastPaint_.isValid() && lastPaint_.elapsed() < interval_) return false;
    lastPaint_.start();
    return true;
  }

  void Arm() {
    if (!timer_.isActive())
      timer_.start(static_cast<int>(std::max<qint64>(0, interval_ - lastPaint_.elapsed())));
  }

  void Release() {
    lastPaint_.start();
    if (held_) {
      held_ = false;
      widget_->setUpdatesEnabled(true);  // repaints the whole widget once
    }
    if (!pending_.isEmpty()) {
      widget_->update(pending_);
      pending_ = QRect();
    }
  }

  QWidget* widget_;
  int interval_;
  bool held_ = false;
  QRect pending_;
  QElapsedTimer lastPaint_;
  QTimer timer_;
};
