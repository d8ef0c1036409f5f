/*
 * Builds view frames from the view registry and passes the document's updates on to each frame's
 * view. A frame made by CreateFrame stays hidden until InitialUpdateFrame shows and activates it.
 */
#include "app/doc_template_list.h"

#include <QMdiArea>

#include "app/view_frame.h"
#include "views/feed_view.h"

void DocTemplateList::UpdateAllViews(int hint, const MessageRecord* record) {
  // A copy: a view's update may not add or remove frames, but be safe if it does.
  ViewFrameArray frames = frames_;
  for (CViewFrame* frame : frames) {
    // Slots that hold no frame yet, and frames without a view, are skipped.
    if (frame && frame->view()) frame->view()->OnUpdate(hint, record);
  }
}

CViewFrame* DocTemplateList::CreateFrame(int index, ProgramCore& core, QMdiArea* area) {
  const ViewTemplate* view = FindViewTemplate(index);
  if (!view) return nullptr;
  CFeedView* widget = view->create(core, nullptr);
  if (!widget) return nullptr;
  auto* frame = new CViewFrame(index, widget);
  frame->setWindowTitle(view->title);
  frame->resize(widget->DefaultFrameSize());
  area->addSubWindow(frame);
  // Hidden so the view is not seen before InitialUpdateFrame has run its OnInitialUpdate.
  frame->hide();
  return frame;
}

void DocTemplateList::InitialUpdateFrame(CViewFrame* frame, QMdiArea* area) {
  if (frame->view()) frame->view()->OnInitialUpdate();
  frame->showNormal();
  area->setActiveSubWindow(frame);
}
