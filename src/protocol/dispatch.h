// The receive dispatch: one verified payload or one captured text line into the record.
#pragma once

#include <cstdint>

#include "protocol/message_record.h"
#include "protocol/program_state.h"
#include "protocol/receive_hooks.h"

extern const char kUnknownMessageText[];

// Decodes `payload` (identifier first, 1 to 255 bytes) into `record`. `port` is the
// sending side of the source, or null; only the OK-to-send message uses it. Returns 1,
// or 0 without touching anything when the length is out of range.
int DispatchBinary(MessageRecord& record, const uint8_t* payload, int length, OkToSendTarget* port,
                   ProgramState& state, ReceiveHooks& hooks);

// Stores one text line ("$..." with its CR LF, `length` counting both) as type 255 in
// the program-wide text buffer. Returns 1, or 0 when the length is out of range.
int DispatchText(MessageRecord& record, const uint8_t* line, int length, ProgramState& state,
                 ReceiveHooks& hooks);
