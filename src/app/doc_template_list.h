// The eight document templates as the main frame sees them: creating a view's frame
// from the registry, and the document's update of all views, which walks the frames.
#pragma once

#include <array>

#include "feeds/feed_doc.h"
#include "views/view_registry.h"

class CViewFrame;
class ProgramCore;
class QMdiArea;

using ViewFrameArray = std::array<CViewFrame*, kViewCount>;

class DocTemplateList : public ViewUpdater {
 public:
  explicit DocTemplateList(const ViewFrameArray& frames) : frames_(frames) {}

  // Every existing view, hidden ones too, in view index order.
  void UpdateAllViews(int hint, const MessageRecord* record) override;

  static bool HasTemplate(int index) { return FindViewTemplate(index) != nullptr; }
  // A new frame holding the view of `index`, added to `area` but not yet shown; null
  // when no view is registered there or the view could not be made.
  static CViewFrame* CreateFrame(int index, ProgramCore& core, QMdiArea* area);
  // Shows the frame and lets the view set itself up.
  static void InitialUpdateFrame(CViewFrame* frame, QMdiArea* area);

 private:
  const ViewFrameArray& frames_;
};
