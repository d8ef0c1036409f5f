// Almanac (*.alm) and ephemeris (*.eph) text files: written from the collected
// tables when a poll completes, read back into the messages that upload them to a
// receiver. Errors are returned as the text the user is shown; "" means success.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "protocol/command_encoders.h"
#include "protocol/program_state.h"

extern const char kAlmanacFormatError[];  // "Almanac Data File Format Error\nSet Almanac Aborted"
extern const char
    kEphemerisFormatError[];  // "Ephemeris Data File Format Error\nSet Ephemeris Aborted"
extern const char kCannotOpenAlmanacFile[];    // "Cannot open almanac file!"
extern const char kCannotOpenEphemerisFile[];  // "Cannot open ephemeris file!"

// Longest data line accepted, without its line ending: what a 905-character line
// buffer holds together with the line feed and the terminating zero.
constexpr size_t kAlmanacFileLineLimit = 903;

// "Mon Dec 04 10:11:12 2000": English names whatever the locale.
std::string CalendarTimeText(const std::tm& utc);

// The whole file content: five header lines stamped with the clock's UTC time, then
// one line per satellite 1 to 32.
std::string AlmanacFileText(const ProgramState& state, const Clock& clock);
std::string EphemerisFileText(const ProgramState& state, const Clock& clock);

// Creates or replaces `path`. Returns "" or the "Cannot open ..." text (also when the
// content could not be written completely).
std::string WriteAlmanacFile(const std::string& path, const ProgramState& state,
                             const Clock& clock);
std::string WriteEphemerisFile(const std::string& path, const ProgramState& state,
                               const Clock& clock);

// Completion of a collection: writes the pending file and empties the pending name.
// On failure the name stays, so the next complete collection tries again.
std::string WritePendingAlmanacFile(ProgramState& state, const Clock& clock);
std::string WritePendingEphemerisFile(ProgramState& state, const Clock& clock);
// The information shown after a successful write.
std::string AlmanacWrittenNotice(const std::string& path);
std::string EphemerisWrittenNotice(const std::string& path);

struct AlmanacLoad {
  std::string error;  // "" on success
  Payload message;    // message 130 (897 bytes); empty on error
};
AlmanacLoad ParseAlmanacText(const std::string& content);
AlmanacLoad LoadAlmanacFile(const std::string& path);

struct EphemerisLoad {
  // "" on success. On a format error the messages of the lines before it are still
  // listed: they are sent before the error is shown.
  std::string error;
  std::vector<Payload> messages;  // one message 149 per line for satellites 1 to 32
};
EphemerisLoad ParseEphemerisText(const std::string& content);
EphemerisLoad LoadEphemerisFile(const std::string& path);
