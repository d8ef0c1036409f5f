// The catalogue of message identifiers: one row per identifier with its names, its
// decoder and its log formatter. Adding a receiver message is adding one row.
#pragma once

#include <cstdint>

#include "protocol/log_formats.h"
#include "protocol/message_record.h"
#include "protocol/program_state.h"
#include "protocol/receive_hooks.h"

// What a row's decoder may touch besides its own section.
struct DecodeContext {
  MessageRecord& record;
  ProgramState& state;
  ReceiveHooks& hooks;
  OkToSendTarget* port;  // null unless the message came in on a port that sends
};

using MessageDecoder = void (*)(const uint8_t* payload, int length, DecodeContext& context);

struct CatalogueRow {
  MessageId id;
  bool fromReceiver;      // accepted by the receive dispatch
  const char* name;       // MessageIdName text, or null
  const char* logName;    // LogMessageNames entry, or null
  MessageDecoder decode;  // null: accepted and ignored (or a command)
  LogFormatter format;    // null: never logged
};

// The row of `id`, or null when the identifier is not in the catalogue.
const CatalogueRow* FindMessage(MessageId id);

// The name of a message identifier or of a serial-link condition (257 to 267). Unknown
// values give "Unknown MID:<n>" in a per-thread buffer that the next call overwrites.
const char* MessageIdName(int id);

// Log names indexed by identifier; null where a message has none.
extern const char* const LogMessageNames[256];

// The printf format for a receiver error code; its arguments are the 32-bit parameters.
const char* ErrorFormatFor(int code);

// Whether the log settings offer the message for selection.
bool LogListable(MessageId id);
