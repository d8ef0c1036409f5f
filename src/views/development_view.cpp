/*
 * Shows text records from the receiver, one list line each, and trace output while the view is the
 * trace sink. The view is registered through a namespace-scope initializer under kDevelopmentView.
 * OnInitialUpdate makes it the sink, and the destructor removes it again, so the trace stops using
 * the view before it is destroyed.
 */
#include "views/development_view.h"

#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "feeds/program_core.h"
#include "views/text_lines_widget.h"
#include "views/view_registry.h"

namespace {

const bool registered = RegisterViewTemplate(
    kDevelopmentView,
    {CDevelopmentView::kTitle, [](ProgramCore& core, QWidget* parent) -> CFeedView* {
       return new CDevelopmentView(core, parent);
     }});

}  // namespace

CDevelopmentView::CDevelopmentView(ProgramCore& core, QWidget* parent)
    : CFeedView(core, parent), list_(new TextLinesWidget(this)) {
  (void)registered;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
}

CDevelopmentView::~CDevelopmentView() {
  core_.trace.RemoveSink(this);
}

void CDevelopmentView::OnInitialUpdate() {
  TraceScope scope(core_.trace, "CDebugDataView::OnInitialUpdate");
  core_.trace.SetSink(this);
  setWindowTitle(kTitle);
  if (parentWidget()) parentWidget()->setWindowTitle(kTitle);
}

void CDevelopmentView::OnUpdate(int hint, const MessageRecord* record) {
  ProgramState& state = core_.state;
  // Only message 255 with a non-zero text length is shown.
  if (hint != kHintNewRecord || record == nullptr || record->type != 255) return;
  if (state.AsciiTextLength == 0) return;
  // Line ends inside the text become blanks, so each text is exactly one list line.
  const size_t length = std::min<size_t>(state.AsciiTextLength, sizeof state.AsciiText - 1);
  for (size_t i = 0; i < length; ++i) {
    char& c = state.AsciiText[i];
    if (c == '\r' || c == '\n') c = ' ';
  }
  // The text ends at its first zero byte, as a C string would.
  text_.assign(state.AsciiText, strnlen(state.AsciiText, length));
  // Each text gets its own line feed, so texts never run together in the list.
  text_ += '\n';
  list_->AppendText(text_);
}

void CDevelopmentView::AppendTraceLine(const std::string& line) {
  list_->AppendText(line);
}
