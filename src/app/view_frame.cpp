#include "app/view_frame.h"

#include <QCloseEvent>

#include "views/feed_view.h"

CViewFrame::CViewFrame(int viewIndex, CFeedView* view, QWidget* parent)
    : QMdiSubWindow(parent), viewIndex_(viewIndex), view_(view) {
  setWidget(view);
  setAttribute(Qt::WA_DeleteOnClose, false);
}

void CViewFrame::SetMinTrackWidth(int width) {
  minTrackWidth_ = width;
  setMinimumWidth(width >= 0 ? width : 0);
}

void CViewFrame::RequestClose() {
  if (onCloseRequest) {
    onCloseRequest(viewIndex_);
  } else {
    setHidden(!isHidden());
  }
}

void CViewFrame::closeEvent(QCloseEvent* event) {
  event->ignore();
  RequestClose();
}
