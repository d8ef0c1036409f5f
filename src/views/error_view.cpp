/*
 * Lists error records of type 10 whose code falls in a severity class that is switched on,
 * formatting each into a list line. It also takes trace lines once OnInitialUpdate makes it the
 * trace sink. A double-click on the list's viewport reaches the event filter, which runs
 * ErrorSeverityDialog.
 */
#include "views/error_view.h"

#include <QEvent>
#include <QVBoxLayout>

#include "feeds/program_core.h"
#include "protocol/log_formats.h"
#include "views/error_severity_dialog.h"
#include "views/text_lines_widget.h"
#include "views/view_registry.h"

namespace {

const bool registered = RegisterViewTemplate(
    kErrorView, {CErrorView::kTitle, [](ProgramCore& core, QWidget* parent) -> CFeedView* {
                   return new CErrorView(core, parent);
                 }});

// The longest error text the view shows.
constexpr size_t kMaxErrorText = 255;

}  // namespace

CErrorView::CErrorView(ProgramCore& core, QWidget* parent)
    : CFeedView(core, parent), list_(new TextLinesWidget(this)) {
  (void)registered;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  // Watched on the viewport, so the classes can be chosen while the list is still empty.
  list_->viewport()->installEventFilter(this);
}

CErrorView::~CErrorView() {
  // Removes this view as the trace's sink, so the trace stops handing lines to it once it is gone.
  core_.trace.RemoveSink(this);
}

void CErrorView::OnInitialUpdate() {
  TraceScope scope(core_.trace, "CErrorView::OnInitialUpdate");
  core_.trace.SetSink(this);
  setWindowTitle(kTitle);
  if (parentWidget()) parentWidget()->setWindowTitle(kTitle);
}

// Each class is a fixed range of codes: alerts 0x2000 to 0x2003, warnings 0x1000 to 0x100D,
// notifications 1 to 0x12. For example, 0x1005 shows only while warnings are on, and 0 or 0x13
// never shows.
bool CErrorView::Shown(int code) const {
  return (showAlerts_ && code >= 0x2000 && code <= 0x2003) ||
         (showWarnings_ && code >= 0x1000 && code <= 0x100D) ||
         (showNotifications_ && code >= 1 && code <= 0x12);
}

void CErrorView::OnUpdate(int hint, const MessageRecord* record) {
  if (hint != kHintNewRecord || record == nullptr || record->type != 10) return;
  if (!Shown(record->error.code)) return;
  // The code's format is applied to the parameters by the log's own formatter, which
  // never hands receiver data to printf as a format.
  FormatErrorLine(*record, core_.state, text_);
  // A formatted line longer than 255 characters is cut to 255 before it is listed.
  if (text_.size() > kMaxErrorText) text_.resize(kMaxErrorText);
  list_->AppendText(text_);
}

void CErrorView::AppendTraceLine(const std::string& line) {
  list_->AppendText(line);
}

void CErrorView::SetSeverities(bool notifications, bool warnings, bool alerts) {
  showNotifications_ = notifications;
  showWarnings_ = warnings;
  showAlerts_ = alerts;
}

void CErrorView::ChooseSeverities() {
  ErrorSeverityDialog dialog(showNotifications_, showWarnings_, showAlerts_, this);
  if (dialog.exec() != QDialog::Accepted) return;
  SetSeverities(dialog.notifications(), dialog.warnings(), dialog.alerts());
}

bool CErrorView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    ChooseSeverities();
    // Returning true consumes the double-click, so the list does not handle it as well.
    return true;
  }
  return CFeedView::eventFilter(watched, event);
}
