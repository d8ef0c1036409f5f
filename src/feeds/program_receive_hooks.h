// Connects the decoders' free text lines and completion notices to the message log,
// the trace and the main frame.
#pragma once

#include "protocol/receive_hooks.h"

class AppServices;
class MessageLog;
class Trace;

// Posted to the main frame when text lines start arriving after binary data.
constexpr int kTextDataArrived = 1041;

class ProgramReceiveHooks : public ReceiveHooks {
 public:
  ProgramReceiveHooks(MessageLog& log, Trace* trace, AppServices& services)
      : log_(log), trace_(trace), services_(services) {}

  void LogText(const char* text) override;
  void TraceText(const char* text) override;
  void AlmanacComplete() override;
  void EphemerisComplete() override;
  void TextDataArrived() override;

 private:
  MessageLog& log_;
  Trace* trace_;
  AppServices& services_;
};
