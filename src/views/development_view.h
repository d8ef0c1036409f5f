// The text the receiver sends besides its binary messages (NMEA sentences, other lines,
// text message 255), one list line per text. Trace lines land here too once the view
// is the trace sink.
#pragma once

#include <string>

#include "platform/trace.h"
#include "views/feed_view.h"

class TextLinesWidget;

class CDevelopmentView : public CFeedView, public TraceSink {
 public:
  static constexpr const char* kTitle = "Development Data View";
  static constexpr const char* kPlacementKey = "DebugDataView";

  CDevelopmentView(ProgramCore& core, QWidget* parent = nullptr);
  ~CDevelopmentView() override;

  void OnInitialUpdate() override;
  void OnUpdate(int hint, const MessageRecord* record) override;
  void AppendTraceLine(const std::string& line) override;

 private:
  TextLinesWidget* list_;
  std::string text_;
};
