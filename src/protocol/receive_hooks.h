// What decoding needs from the rest of the program. The protocol layer does no I/O of
// its own; the feeds implement this over the message log, the trace and the main frame.
#pragma once

class ReceiveHooks {
 public:
  virtual ~ReceiveHooks() = default;
  // A free text line for the message log; written only while a log is open.
  virtual void LogText(const char* text) = 0;
  // A line for the diagnostic trace; written only while tracing is on.
  virtual void TraceText(const char* text) = 0;
  // Satellite 32 of a collection arrived while a file name was pending.
  virtual void AlmanacComplete() = 0;
  virtual void EphemerisComplete() = 0;
  // First text line after binary data: the main frame rearranges its views.
  virtual void TextDataArrived() = 0;
};

// For decoding where nobody listens: benchmarks and fuzz targets.
class NullReceiveHooks : public ReceiveHooks {
 public:
  void LogText(const char*) override {}
  void TraceText(const char*) override {}
  void AlmanacComplete() override {}
  void EphemerisComplete() override {}
  void TextDataArrived() override {}
};

// The sending side of the source that received an OK-to-send message.
class OkToSendTarget {
 public:
  virtual ~OkToSendTarget() = default;
  virtual void SetOkToSend(int flag) = 0;
};
