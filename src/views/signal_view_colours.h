// The drawing colours the signal, tracking and map views share; every pen drawn with
// them is solid and one pixel wide.
#pragma once

#include <QColor>

inline QColor GreenColour() {
  return QColor(20, 210, 20);
}
inline QColor CyanColour() {
  return QColor(20, 210, 210);
}
inline QColor BlueColour() {
  return QColor(0, 0, 255);
}
inline QColor RedColour() {
  return QColor(255, 0, 0);
}
inline QColor WhiteColour() {
  return QColor(255, 255, 255);
}
inline QColor BlackColour() {
  return QColor(0, 0, 0);
}
