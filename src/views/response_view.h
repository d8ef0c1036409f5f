// The receiver's answers to polls and commands: software version, clock status,
// acknowledgements, rejections and the navigation parameters, one list line per text
// line. Trace lines land here too once the view is the trace sink.
#pragma once

#include <string>

#include "platform/trace.h"
#include "views/feed_view.h"

class TextLinesWidget;

class CResponseView : public CFeedView, public TraceSink {
 public:
  static constexpr const char* kTitle = "Response View";
  static constexpr const char* kPlacementKey = "QueryView";

  CResponseView(ProgramCore& core, QWidget* parent = nullptr);
  ~CResponseView() override;

  void OnInitialUpdate() override;
  void OnUpdate(int hint, const MessageRecord* record) override;
  void AppendTraceLine(const std::string& line) override;

  // The text a record adds to the list; empty when it adds nothing.
  static std::string ResponseText(const MessageRecord& record, int generation);

 private:
  TextLinesWidget* list_;
};
