// Places form controls by dialog units: a quarter of the font's average character
// width across, an eighth of its height down, so forms scale with their font.
#pragma once

#include <QFontMetrics>
#include <QRect>
#include <QSize>
#include <QWidget>

class DialogUnits {
 public:
  explicit DialogUnits(const QWidget& form) {
    QFontMetrics metrics(form.font());
    x_ = metrics.averageCharWidth() / 4.0;
    y_ = metrics.height() / 8.0;
  }

  QRect Rect(int x, int y, int w, int h) const {
    return QRect(qRound(x * x_), qRound(y * y_), qRound(w * x_), qRound(h * y_));
  }
  QSize Size(int w, int h) const { return QSize(qRound(w * x_), qRound(h * y_)); }

 private:
  double x_ = 1.5;
  double y_ = 1.625;
};
