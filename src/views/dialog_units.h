// Places form controls by dialog units: a quarter of the font's average character
// width across, an eighth of its height down, so forms scale with their font.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>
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

// The forms are laid out for a narrow dialog font; where the system's substitute is
// wider, a text is drawn smaller rather than losing its sign, its last digits or the
// end of its label.
inline QFont FontFittingWidth(QFont font, const QString& text, int width) {
  for (int size = font.pointSize(); size > 5; --size) {
    if (QFontMetrics(font).horizontalAdvance(text) <= width) break;
    font.setPointSize(size - 1);
  }
  return font;
}
