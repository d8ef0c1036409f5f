/*
 * The 16x16 tool bar images and the 32x32 program icon are painted with antialiasing onto
 * transparent pixmaps. DrawToolBarImage maps each index from 0 to 12 to one draw helper. Indices 6
 * and 9 share the pause drawing, in grey and in red, and 5 and 10 draw the two states of the
 * switch. Any other index gives a blank transparent icon.
 */
#include "app/tool_bar_icons.h"

#include <QPainter>
#include <QPixmap>

namespace {

// Every helper draws inside coordinates 0 to 15 to fit this size.
constexpr int kSize = 16;

const QColor kGreen(20, 210, 20);
const QColor kCyan(20, 210, 210);
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

void DrawSetup(QPainter& p) {  // a plug on a cable
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::gray);
  p.drawRect(6, 2, 6, 7);
  p.drawLine(8, 0, 8, 2);
  p.drawLine(10, 0, 10, 2);
  p.drawLine(9, 9, 9, 12);
  p.drawLine(9, 12, 3, 15);
}

void DrawVelkProg(QPainter& p) {  // a chip with a download arrow
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::darkGray);
  p.drawRect(3, 8, 10, 6);
  // Five pins, at x = 4, 6, 8, 10 and 12, stick out above and below the chip body.
  for (int x = 4; x <= 12; x += 2) {
    p.drawLine(x, 6, x, 8);
    p.drawLine(x, 14, x, 15);
  }
  p.setPen(QPen(kBlue, 2));
  p.drawLine(8, 0, 8, 5);
  p.drawLine(5, 3, 8, 6);
  p.drawLine(11, 3, 8, 6);
}

void DrawSignal(QPainter& p) {  // signal bars
  p.setPen(Qt::NoPen);
  p.setBrush(kGreen);
  const int heights[4] = {4, 7, 10, 14};
  // Bars are 3 px wide on a 4 px pitch and stand on y = 15: bar 0 sits at x = 1 with its top at
  // 11, and bar 3 at x = 13 with its top at 1.
  for (int i = 0; i < 4; ++i) p.drawRect(1 + i * 4, 15 - heights[i], 3, heights[i]);
}

void DrawTracking(QPainter& p) {  // sky plot rings with a satellite
  p.setPen(QPen(kBlue, 1));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(1, 1, 13, 13);
  p.drawEllipse(4, 4, 7, 7);
  p.drawLine(7, 0, 7, 15);
  p.drawLine(0, 7, 15, 7);
  p.setPen(Qt::NoPen);
  p.setBrush(kRed);
  p.drawEllipse(9, 2, 4, 4);
}

void DrawMap(QPainter& p) {  // grid with a track of fixes
  p.setPen(QPen(Qt::gray, 1));
  // Grid lines fall at 1, 6 and 11 in both directions; the loop stops at 16.
  for (int i = 1; i < 16; i += 5) {
    p.drawLine(i, 0, i, 15);
    p.drawLine(0, i, 15, i);
  }
  p.setPen(QPen(kRed, 2));
  p.drawPolyline(QPolygon({QPoint(2, 13), QPoint(6, 8), QPoint(9, 10), QPoint(14, 3)}));
}

void DrawSourceClosed(QPainter& p) {  // an open switch
  p.setPen(QPen(Qt::black, 2));
  p.drawLine(1, 11, 5, 11);
  p.drawLine(5, 11, 11, 5);
  p.drawLine(11, 11, 15, 11);
  p.setPen(Qt::NoPen);
  p.setBrush(kRed);
  p.drawEllipse(3, 9, 4, 4);
  p.drawEllipse(9, 9, 4, 4);
}

void DrawSourceOpen(QPainter& p) {  // the switch closed
  p.setPen(QPen(Qt::black, 2));
  p.drawLine(1, 11, 15, 11);
  p.setPen(Qt::NoPen);
  p.setBrush(kGreen);
  p.drawEllipse(3, 9, 4, 4);
  p.drawEllipse(9, 9, 4, 4);
}

// The colour parameter lets the grey and red phases share one drawing.
void DrawPause(QPainter& p, const QColor& colour) {
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(colour);
  p.drawRect(3, 2, 3, 11);
  p.drawRect(10, 2, 3, 11);
}

void DrawLog(QPainter& p) {  // a written page
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawRect(3, 1, 10, 14);
  p.setPen(QPen(kBlue, 1));
  for (int y = 4; y <= 12; y += 2) p.drawLine(5, y, 11, y);
}

void DrawInitialize(QPainter& p) {  // a reset arrow around a dot
  p.setPen(QPen(kCyan.darker(150), 2));
  p.setBrush(Qt::NoBrush);
  // Qt arc angles are in sixteenths of a degree: the arc starts at the top and sweeps 270 degrees
  // counter-clockwise, leaving the top-right quarter open for the arrow head drawn at (8, 2).
  p.drawArc(2, 2, 12, 12, 90 * 16, 270 * 16);
  p.drawLine(8, 2, 11, 0);
  p.drawLine(8, 2, 11, 5);
  p.setPen(Qt::NoPen);
  p.setBrush(kRed);
  p.drawEllipse(6, 6, 4, 4);
}

void DrawStatistics(QPainter& p) {  // scattered fixes inside a circle
  p.setPen(QPen(kBlue, 1));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(1, 1, 13, 13);
  p.setPen(QPen(kRed, 2));
  for (const QPoint& at : {QPoint(7, 6), QPoint(9, 8), QPoint(6, 9), QPoint(10, 5)})
    p.drawPoint(at);
}

void DrawSignalHistory(QPainter& p) {  // two signal lines over time
  p.setPen(QPen(Qt::black, 1));
  p.drawLine(1, 1, 1, 14);
  p.drawLine(1, 14, 15, 14);
  p.setPen(QPen(kGreen.darker(120), 2));
  p.drawPolyline(QPolygon({QPoint(2, 5), QPoint(6, 4), QPoint(10, 6), QPoint(14, 3)}));
  p.setPen(QPen(kBlue, 2));
  p.drawPolyline(QPolygon({QPoint(2, 11), QPoint(6, 9), QPoint(10, 12), QPoint(14, 10)}));
}

}  // namespace

QIcon DrawToolBarImage(int index) {
  QPixmap pixmap(kSize, kSize);
  // The transparent fill makes only the painted pixels show on the tool bar.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, true);
  switch (index) {
    case 0:
      DrawSetup(p);
      break;
    case 1:
      DrawVelkProg(p);
      break;
    case 2:
      DrawSignal(p);
      break;
    case 3:
      DrawTracking(p);
      break;
    case 4:
      DrawMap(p);
      break;
    case 5:
      DrawSourceClosed(p);
      break;
    case 6:
      DrawPause(p, Qt::lightGray);
      break;
    case 7:
      DrawLog(p);
      break;
    case 8:
      DrawInitialize(p);
      break;
    case 9:
      DrawPause(p, kRed);
      break;
    case 10:
      DrawSourceOpen(p);
      break;
    case 11:
      DrawStatistics(p);
      break;
    case 12:
      DrawSignalHistory(p);
      break;
    // Unknown indices leave the pixmap blank.
    default:
      break;
  }
  // Painting is finished before the pixmap is wrapped in the icon, so the painter is no longer
  // active on it.
  p.end();
  return QIcon(pixmap);
}

QIcon ProgramIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(kBlue, 2));
  p.setBrush(Qt::white);
  // The icon is a ringed crosshair with a green dot in its upper-right quadrant.
  p.drawEllipse(2, 2, 28, 28);
  p.drawLine(16, 2, 16, 30);
  p.drawLine(2, 16, 30, 16);
  p.setPen(Qt::NoPen);
  p.setBrush(kGreen);
  p.drawEllipse(19, 6, 7, 7);
  p.end();
  return QIcon(pixmap);
}
