// Places form controls by dialog units, derived from the form's font as the layouts'
// platform derives them: across, a quarter of the average width of the 52 letters
// A-Z a-z; down, an eighth of the font's height. Forms then scale with their font and
// their texts fit without being shrunk.
#pragma once

#include <QFontMetrics>
#include <QRect>
#include <QSize>
#include <QWidget>

class DialogUnits {
 public:
  explicit DialogUnits(const QWidget& form) : DialogUnits(QFontMetrics(form.font())) {}
  explicit DialogUnits(const QFontMetrics& metrics) {
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The average rounded to whole pixels, as the base units are.
    baseX_ = (letters / 26 + 1) / 2;
    baseY_ = metrics.height();
  }

  int X(int units) const { return Scale(units, baseX_, 4); }
  int Y(int units) const { return Scale(units, baseY_, 8); }
  QRect Rect(int x, int y, int w, int h) const { return QRect(X(x), Y(y), X(w), Y(h)); }
  QSize Size(int w, int h) const { return QSize(X(w), Y(h)); }

 private:
  // units x base / divisor, rounded to the nearest pixel.
  static int Scale(int units, int base, int divisor) {
    const long product = static_cast<long>(units) * base;
    return static_cast<int>((product + (product >= 0 ? divisor / 2 : -divisor / 2)) / divisor);
  }

  int baseX_ = 6;
  int baseY_ = 13;
};
