// The diagnostic trace, written only when the program was started with "-t". Lines go
// to the trace file, or to a messaging view once one has registered as the sink.
#pragma once

#include <string>

// A view that shows trace lines.
class TraceSink {
 public:
  virtual ~TraceSink() = default;
  // `line` ends with a line feed.
  virtual void AppendTraceLine(const std::string& line) = 0;
};

class Trace {
 public:
  // `traceEnabled` is looked at on every write, so the flag may change after construction.
  explicit Trace(const int& traceEnabled, std::string filePath = "rodozavu.log");
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  // Empties the indentation and starts the file afresh.
  void Init();
  // `mode` is "w" to truncate the file or "a" to append; the text is written as it
  // stands, never used as a format.
  void Write(const std::string& text, const char* mode = "a");
  // From now on lines go to `sink`, not the file; the last view to register wins.
  void SetSink(TraceSink* sink);
  // A view calls this when it goes away; lines then go back to the file.
  void RemoveSink(TraceSink* sink);

  void Indent();
  void Outdent();
  bool Enabled() const { return traceEnabled_ != 0; }
  const std::string& FilePath() const { return filePath_; }

 private:
  const int& traceEnabled_;
  std::string defaultPath_;
  std::string filePath_;
  std::string indentation_;
  TraceSink* sink_ = nullptr;
};

// Writes "Entering <name>" now and "Exiting <name>" at the end of the scope, both at
// the same indentation, and indents what is written in between.
class TraceScope {
 public:
  TraceScope(Trace& trace, std::string name);
  ~TraceScope();
  TraceScope(const TraceScope&) = delete;
  TraceScope& operator=(const TraceScope&) = delete;

 private:
  Trace& trace_;
  std::string name_;
  bool entered_ = false;
};
