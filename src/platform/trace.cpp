/*
 * Builds indented trace lines and sends them either to a registered sink or to the file at
 * filePath_, which is opened and closed for each line. Init, Write and SetSink do nothing while
 * the referenced flag is zero. RemoveSink, Indent and Outdent act regardless of the flag.
 * TraceScope brackets a block with an entering line and an exiting line around an Indent and
 * Outdent pair.
 */
#include "platform/trace.h"

#include <cstdio>
#include <cstring>
#include <utility>

Trace::Trace(const int& traceEnabled, std::string filePath)
    : traceEnabled_(traceEnabled), defaultPath_(std::move(filePath)), filePath_(defaultPath_) {}

void Trace::Init() {
  if (!Enabled()) return;
  indentation_.clear();
  filePath_ = defaultPath_;
  Write("[Initializing Trace File]", "w");
}

void Trace::Write(const std::string& text, const char* mode) {
  if (!Enabled()) return;
  const std::string line = indentation_ + text + "\n";
  if (sink_) {
    sink_->AppendTraceLine(line);
    return;
  }
  // Any mode other than exactly "w" appends, and that includes a null mode.
  const bool truncate = mode && std::strcmp(mode, "w") == 0;
  // Opening and closing the file for each line means every line has been flushed to the file by
  // fclose before Write returns.
  std::FILE* file = std::fopen(filePath_.c_str(), truncate ? "w" : "a");
  if (!file) return;  // a trace that cannot be written is not worth a message
  std::fwrite(line.data(), 1, line.size(), file);
  std::fclose(file);
}

void Trace::SetSink(TraceSink* sink) {
  if (!Enabled()) return;
  // This line is written before the sink is stored, so it still goes to the file and marks where
  // the file's trace stops.
  Write("Switching to a messaging view", "a");
  sink_ = sink;
}

void Trace::RemoveSink(TraceSink* sink) {
  // Done even with tracing off: a view that is gone must never be called.
  if (sink_ == sink) sink_ = nullptr;
}

void Trace::Indent() {
  indentation_ += "| ";
}

void Trace::Outdent() {
  // The size is clamped at zero so that an Outdent without a matching Indent cannot wrap the size
  // around.
  indentation_.resize(indentation_.size() >= 2 ? indentation_.size() - 2 : 0);
}

TraceScope::TraceScope(Trace& trace, std::string name) : trace_(trace), name_(std::move(name)) {
  if (!trace_.Enabled()) return;
  trace_.Write("Entering " + name_, "a");
  trace_.Indent();
  entered_ = true;
}

TraceScope::~TraceScope() {
  // entered_ records whether the constructor actually wrote and indented. The Outdent here
  // therefore always matches an Indent, even if the flag changes while the scope is open.
  if (!entered_) return;
  trace_.Outdent();
  trace_.Write("Exiting " + name_, "a");
}
