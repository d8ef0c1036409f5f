/*
 * Each hook forwards at once: text goes to the message log, or to the trace with one trailing
 * newline removed, and the three completion notices are posted to the main frame.
 */
#include "feeds/program_receive_hooks.h"

#include <string>

#include "document/message_log.h"
#include "platform/app_services.h"
#include "platform/trace.h"

void ProgramReceiveHooks::LogText(const char* text) { log_.WriteText(text); }

void ProgramReceiveHooks::TraceText(const char* text) {
  // With no trace attached, the text is dropped.
  if (!trace_) return;
  // The trace adds its own line end.
  std::string line(text);
  // Only one newline is removed, so "a\n\n" is written as "a\n".
  if (!line.empty() && line.back() == '\n') line.pop_back();
  trace_->Write(line, "a");
}

void ProgramReceiveHooks::AlmanacComplete() { services_.PostToMainFrame(kAlmanacComplete); }

void ProgramReceiveHooks::EphemerisComplete() { services_.PostToMainFrame(kEphemerisComplete); }

void ProgramReceiveHooks::TextDataArrived() { services_.PostToMainFrame(kTextDataArrived); }
