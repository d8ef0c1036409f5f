// Window > Cascade. The framework's own cascade sizes each frame to its view's size
// hint, which for several views is nothing but a title bar (or no size at all); here
// every frame gets its view's designed size, shrunk only as far as the staircase needs
// to stay inside the area, and never below a usable minimum.
#include <QMdiArea>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <algorithm>
#include <vector>

#include "app/main_frame.h"
#include "app/view_frame.h"
#include "views/feed_view.h"

namespace {

// The smallest frame still worth looking at: a few lines of text under the title bar.
QSize UsableMinimum(const QMdiSubWindow* window, int titleHeight) {
  return QSize(10 * titleHeight, 5 * titleHeight).expandedTo(window->minimumSize());
}

QSize PreferredSize(const QMdiSubWindow* window) {
  if (const auto* frame = qobject_cast<const CViewFrame*>(window)) {
    if (frame->view()) return frame->view()->DefaultFrameSize();
  }
  return window->size();
}

}  // namespace

void CMainFrame::CascadeViews() {
  // Bottom of the stack first, so the active view ends at the front of the staircase.
  std::vector<QMdiSubWindow*> windows;
  for (QMdiSubWindow* window : mdi_->subWindowList(QMdiArea::StackingOrder)) {
    if (window->isHidden() || window->isMinimized()) continue;
    windows.push_back(window);
  }
  if (windows.empty()) return;

  QStyleOptionTitleBar option;
  option.initFrom(windows.front());
  const int titleHeight = std::max(
      windows.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, windows.front()),
      1);
  const int frameWidth = windows.front()->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth,
                                                               nullptr, windows.front());
  const QSize space = mdi_->viewport()->size();
  const int steps = static_cast<int>(windows.size()) - 1;

  int step = titleHeight + frameWidth;
  // In a small area the stairs get shallower before the frames get unusable.
  if (steps > 0) {
    const QSize minimum = UsableMinimum(windows.front(), titleHeight);
    const int room = std::min(space.width() - minimum.width(), space.height() - minimum.height());
    step = std::clamp(room / steps, 1, step);
  }

  for (int i = 0; i <= steps; ++i) {
    QMdiSubWindow* window = windows[static_cast<size_t>(i)];
    if (window->isMaximized()) window->showNormal();
    const QSize room(space.width() - steps * step, space.height() - steps * step);
    const QSize size =
        PreferredSize(window).boundedTo(room).expandedTo(UsableMinimum(window, titleHeight));
    window->setGeometry(i * step, i * step, size.width(), size.height());
    window->raise();
  }
  mdi_->setActiveSubWindow(windows.back());
}
