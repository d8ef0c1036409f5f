// The receiver's error messages of the chosen severity classes, one list line per
// text line, the newest 300 kept. A double-click on the list chooses the classes.
// Trace lines land here too once the view is the trace sink.
#pragma once

#include <string>

#include "platform/trace.h"
#include "views/feed_view.h"

class TextLinesWidget;

class CErrorView : public CFeedView, public TraceSink {
 public:
  static constexpr const char* kTitle = "Error Message View";
  static constexpr const char* kPlacementKey = "ErrorView";

  CErrorView(ProgramCore& core, QWidget* parent = nullptr);
  ~CErrorView() override;

  void OnInitialUpdate() override;
  void OnUpdate(int hint, const MessageRecord* record) override;
  void AppendTraceLine(const std::string& line) override;

  // Filters apply to errors arriving afterwards; lines already listed stay.
  void SetSeverities(bool notifications, bool warnings, bool alerts);
  bool showNotifications() const { return showNotifications_; }
  bool showWarnings() const { return showWarnings_; }
  bool showAlerts() const { return showAlerts_; }

  // Runs the severity dialog modally and takes its choice on OK.
  void ChooseSeverities();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Shown(int code) const;

  TextLinesWidget* list_;
  bool showAlerts_ = true;
  bool showWarnings_ = true;
  bool showNotifications_ = true;
  std::string text_;  // reused, so an error burst does not allocate per line
};
