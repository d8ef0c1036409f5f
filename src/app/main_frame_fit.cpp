// The first start without a stored window size: the open views side by side in rows,
// each at its own size, and the main window grown to hold them all, so that nothing is
// covered on a screen large enough.
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/main_frame.h"
#include "app/view_frame.h"

QSize CMainFrame::ShowViewsWhole() {
  std::vector<CViewFrame*> shown;
  int totalWidth = 0;
  int widest = 0;
  for (CViewFrame* frame : frames_) {
    if (!frame || frame->isHidden() || frame->isMinimized() || frame->isMaximized()) continue;
    shown.push_back(frame);
    totalWidth += frame->width();
    widest = std::max(widest, frame->width());
  }
  if (shown.empty()) return QSize();
  // About as many rows as columns, with some slack so a row of near-equal frames fits.
  const int rows = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(shown.size()))));
  const int rowLimit = std::max(widest, totalWidth * 115 / (100 * rows));
  int x = 0, y = 0, rowHeight = 0, width = 0;
  for (CViewFrame* frame : shown) {
    if (x > 0 && x + frame->width() > rowLimit) {
      y += rowHeight;
      x = 0;
      rowHeight = 0;
    }
    frame->move(x, y);
    x += frame->width();
    rowHeight = std::max(rowHeight, frame->height());
    width = std::max(width, x);
  }
  const QSize needed(width, y + rowHeight);
  // What the menus, tool bar, status bar and borders take around the views.
  const QSize chrome = size() - mdi_->viewport()->size();
  QSize wanted = needed + chrome;
  if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
    wanted = wanted.boundedTo(screen->availableSize());
  resize(wanted);
  return needed;
}
