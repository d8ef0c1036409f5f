/*
 * Routes one checked binary payload or one captured text line into the current message record.
 * Binary payloads go to the catalogue decoder chosen by their first byte, and text lines are
 * copied into the shared text buffer as type 255. textMode records whether the last input was
 * text, so TextDataArrived fires once for each run of lines.
 */
#include "protocol/dispatch.h"

#include <cstring>

#include "protocol/message_catalogue.h"

const char kUnknownMessageText[] = "Comm: Received Unknown Message Type\n";

namespace {

constexpr int kMaxPayload = 255;
constexpr MessageId kTextType = 255;

}  // namespace

int DispatchBinary(MessageRecord& record, const uint8_t* payload, int length, OkToSendTarget* port,
                   ProgramState& state, ReceiveHooks& hooks) {
  if (payload == nullptr || length <= 0 || length > kMaxPayload) return 0;
  record.ClearCurrent();
  record.type = payload[0];
  const CatalogueRow* row = FindMessage(record.type);
  if (row != nullptr && row->fromReceiver) {
    if (row->decode != nullptr) {
      DecodeContext context{record, state, hooks, port};
      row->decode(payload, length, context);
    }
  } else {
    hooks.LogText(kUnknownMessageText);
    hooks.TraceText(kUnknownMessageText);
  }
  // Any binary payload, even an unknown one, ends a run of text, so the next line fires
  // TextDataArrived again.
  state.textMode = false;
  return 1;
}

int DispatchText(MessageRecord& record, const uint8_t* line, int length, ProgramState& state,
                 ReceiveHooks& hooks) {
  if (line == nullptr || length <= 0 || length > kMaxPayload) return 0;
  record.ClearCurrent();
  record.type = kTextType;
  if (!state.textMode) {
    state.textMode = true;
    hooks.TextDataArrived();
  }
  // The line without its CR LF.
  const int text = length >= 2 ? length - 2 : 0;
  if (text > 0) std::memcpy(state.AsciiText, line, static_cast<size_t>(text));
  state.AsciiText[text] = '\0';
  state.AsciiTextLength = static_cast<uint8_t>(text);
  return 1;
}
