/*
 * Wraps one view in an MDI child frame that is hidden rather than destroyed when closed, and that
 * remembers its placement. Moves and resizes record the normal rectangle. Hiding saves the
 * placement to the profile and arms a restore, and the next non-spontaneous show reapplies the
 * stored placement, pulled back inside the MDI area. The destructor saves once more, so the last
 * state outlives the frame.
 */
#include "app/view_frame.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <algorithm>

#include "app/main_frame_placement.h"
#include "views/feed_view.h"
#include "views/view_registry.h"

CViewFrame::CViewFrame(int viewIndex, CFeedView* view, QWidget* parent)
    : QMdiSubWindow(parent), viewIndex_(viewIndex), view_(view) {
  setWidget(view);
  // Together with closeEvent ignoring the event, this means a close never deletes the frame.
  setAttribute(Qt::WA_DeleteOnClose, false);
}

CViewFrame::~CViewFrame() {
  SavePlacement();
}

const char* CViewFrame::PlacementKey(int viewIndex) {
  static const char* const kKeys[kViewCount] = {
      "SignalView", "RadarView", "MapView",        "NavMsgView",     "DebugDataView",
      "QueryView",  "ErrorView", "DGPSStatusView", "StatisticsView", "SignalHistoryView"};
  // Indexes outside 0..kViewCount-1 get no key, which turns saving and restoring into no-ops.
  return viewIndex >= 0 && viewIndex < kViewCount ? kKeys[viewIndex] : nullptr;
}

void CViewFrame::SetMinTrackWidth(int width) {
  minTrackWidth_ = width;
  // A negative width is kept as given but applied as a minimum of 0.
  setMinimumWidth(width >= 0 ? width : 0);
}

void CViewFrame::RequestClose() {
  if (onCloseRequest) {
    onCloseRequest(viewIndex_);
  } else {
    // Without a handler, a close request toggles visibility rather than only hiding the frame.
    setHidden(!isHidden());
  }
}

void CViewFrame::closeEvent(QCloseEvent* event) {
  event->ignore();
  RequestClose();
}

void CViewFrame::NoteNormalRect() {
  // Maximised or minimised geometry is not recorded, so the saved normal rectangle is the last
  // ordinary one.
  if (isVisible() && !isMaximized() && !isMinimized()) normalRect_ = geometry();
}

void CViewFrame::moveEvent(QMoveEvent* event) {
  QMdiSubWindow::moveEvent(event);
  NoteNormalRect();
}

void CViewFrame::resizeEvent(QResizeEvent* event) {
  QMdiSubWindow::resizeEvent(event);
  NoteNormalRect();
}

void CViewFrame::SavePlacement() {
  const char* key = PlacementKey(viewIndex_);
  // A frame never shown has no placement of its own to keep.
  if (!placementStore_ || !key || !everShown_) return;
  WindowPlacement placement;
  // Falls back to the current geometry if no normal rectangle was ever recorded.
  placement.normal = normalRect_.isValid() ? normalRect_ : geometry();
  if (isMaximized()) placement.show = WindowPlacement::kShowMaximized;
  if (isMinimized()) placement.show = WindowPlacement::kShowMinimized;
  SaveWindowPlacement(*placementStore_, key, placement);
}

void CViewFrame::RestorePlacement() {
  const char* key = PlacementKey(viewIndex_);
  if (!placementStore_ || !key) return;
  const std::optional<WindowPlacement> stored = LoadWindowPlacement(*placementStore_, key);
  if (!stored || !stored->normal.isValid()) return;
  QRect rect = stored->normal;
  // Stored with a larger main window, the frame could lie wholly outside the area;
  // keep its title bar reachable.
  if (QMdiArea* area = mdiArea()) {
    const QSize space = area->viewport()->size();
    if (space.width() > 0 && space.height() > 0) {
      QStyleOptionTitleBar option;
      option.initFrom(this);
      const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, this);
      // The lower bound is at most 0 and the upper at least 0, so clamp always gets an ordered
      // range. At least two title heights stay inside horizontally. Example: with a title of 20, a
      // width of 300 and an 800×600 viewport, left is kept in -260..760 and top in 0..580, so a
      // stored left of 1500 becomes 760.
      const int left = std::clamp(rect.left(), std::min(0, 2 * title - rect.width()),
                                  std::max(0, space.width() - 2 * title));
      const int top = std::clamp(rect.top(), 0, std::max(0, space.height() - title));
      rect.moveTo(left, top);
    }
  }
  setGeometry(rect);
  normalRect_ = rect;
  // Only the maximised state is reapplied; a stored minimised state comes back as normal.
  if (stored->show == WindowPlacement::kShowMaximized) showMaximized();
}

void CViewFrame::showEvent(QShowEvent* event) {
  QMdiSubWindow::showEvent(event);
  // Shows sent by the window system, such as un-minimising the main window, neither count as shown
  // nor restore.
  if (event->spontaneous()) return;
  everShown_ = true;
  if (restorePlacement_) {
    restorePlacement_ = false;
    RestorePlacement();
  }
  NoteNormalRect();
}

void CViewFrame::hideEvent(QHideEvent* event) {
  QMdiSubWindow::hideEvent(event);
  // Without a store nothing was saved, and the frame keeps the geometry it has.
  if (event->spontaneous() || !placementStore_) return;
  SavePlacement();
  // Saving before arming the restore means the next show reads back what this hide wrote.
  restorePlacement_ = true;
}
