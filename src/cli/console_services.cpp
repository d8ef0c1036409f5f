/*
 * Maps the application services onto a console. Every message box becomes a stderr line and is
 * counted in errors. Document notifications set sourceEnded or pass new records to onRecord.
 */
#include "cli/console_services.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/one_shot_message.h"
#include "protocol/program_state.h"

void ConsoleServices::NotifyDocuments(int code, const MessageRecord* record) {
  if (code == kMeasuredSourceEnded) sourceEnded = true;
  if (code == kNewRecord && record && onRecord) onRecord(*record);
}

int ConsoleServices::MessageBox(const std::string& text, int /*style*/) {
  std::fprintf(stderr, "corvane-log: %s\n", text.c_str());
  ++errors;
  // Every box answers OK, so any question counts as accepted.
  return kAnswerOk;
}

void ConsoleServices::ShowOneShotMessage(const std::string& text, int /*style*/) {
  // Errors count even when the gate would keep a second box off the screen.
  ++errors;
  if (state_ && !ShouldShowOneShot(state_->noticeArmed, false)) return;
  std::fprintf(stderr, "corvane-log: %s\n", text.c_str());
}

void ConsoleServices::BusyWait(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
