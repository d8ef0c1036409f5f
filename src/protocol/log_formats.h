// The message log's line for each loggable message type. Each formatter replaces `out`
// with the line's text (without its final "\n") and returns true; a type without a
// format returns false and writes no line. `out` is reused between calls so that
// logging does not allocate per message once it has grown.
#pragma once

#include <string>

#include "protocol/message_record.h"
#include "protocol/program_state.h"

using LogFormatter = bool (*)(const MessageRecord& record, const ProgramState& state,
                              std::string& out);

bool FormatNavigationLine(const MessageRecord& record, const ProgramState& state, std::string& out);
bool FormatTrackerLine(const MessageRecord& record, const ProgramState& state, std::string& out);
bool FormatCompactTrackerLine(const MessageRecord& record, const ProgramState& state, std::string& out);
bool FormatRawTrackLine(const MessageRecord& record, const ProgramState& state, std::string& out);
bool FormatSoftwareVersionLine(const MessageRecord& record, const ProgramState& state, std::string& out);
bool FormatClockStatusLine(const MessageRecord& record, const ProgramState& state, std::string& out);
bool FormatSubframeLine(const MessageRecord& record, const ProgramState& state, std::string& out);
bool FormatThroughputLine(const MessageRecord& record, const ProgramState& state, std::string& out);
bool FormatErrorLine(const MessageRecord& record, const ProgramState& state, std::string& out);
bool FormatAckLine(const MessageRecord& record, const ProgramState& state, std::string& out);
bool FormatNakLine(const MessageRecord& record, const ProgramState& state, std::string& out);
bool FormatVisibleListLine(const MessageRecord& record, const ProgramState& state, std::string& out);
bool FormatAlmanacLine(const MessageRecord& record, const ProgramState& state, std::string& out);
bool FormatEphemerisLine(const MessageRecord& record, const ProgramState& state, std::string& out);
bool FormatRawDgpsLine(const MessageRecord& record, const ProgramState& state, std::string& out);
bool FormatOkToSendLine(const MessageRecord& record, const ProgramState& state, std::string& out);
bool FormatRxMgrParamsLine(const MessageRecord& record, const ProgramState& state, std::string& out);
bool FormatDev28Line(const MessageRecord& record, const ProgramState& state, std::string& out);
bool FormatDev29Line(const MessageRecord& record, const ProgramState& state, std::string& out);
bool FormatDev30Line(const MessageRecord& record, const ProgramState& state, std::string& out);
bool FormatDev31Line(const MessageRecord& record, const ProgramState& state, std::string& out);
bool FormatTextLine(const MessageRecord& record, const ProgramState& state, std::string& out);

// The formatter registered for `type` in the message catalogue, or null.
LogFormatter LogFormatterFor(MessageId type);
