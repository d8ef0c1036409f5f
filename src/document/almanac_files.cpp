/*
 * Writes and reads almanac and ephemeris collection files. Each file is text: a five-line header,
 * then one line per satellite of comma-separated 16-bit words. Writing builds the text from the
 * tables in ProgramState. Loading skips the header, parses exactly kCollectionSatellites lines
 * into words and encodes set messages from them. Every failure comes back as one of the message
 * texts below, and success as an empty string or an empty error.
 */
#include "document/almanac_files.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <istream>
#include <sstream>

const char kAlmanacFormatError[] = "Almanac Data File Format Error\nSet Almanac Aborted";
const char kEphemerisFormatError[] = "Ephemeris Data File Format Error\nSet Ephemeris Aborted";
const char kCannotOpenAlmanacFile[] = "Cannot open almanac file!";
const char kCannotOpenEphemerisFile[] = "Cannot open ephemeris file!";

namespace {

// Header writes exactly this many lines, so SkipHeader skips them without reading their content.
constexpr int kHeaderLines = 5;

std::string Header(const char* what, const Clock& clock) {
  return std::string("//\n// ") + what +
         " Collection Time(UTC): " + CalendarTimeText(clock.UtcTime()) + "\n//\n//\n//\n";
}

// "w" empties an existing file. A failed open, a short write and a failed close all return the
// same text.
std::string WriteText(const std::string& path, const std::string& text, const char* error) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return error;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // A failed flush at close loses data as surely as a failed write.
  const bool closed = std::fclose(file) == 0;
  return written && closed ? std::string() : std::string(error);
}

// Reads one line without its line feed. Stops storing after `limit` + 1 characters
// but still consumes the rest of the line. False at the end of the input.
bool ReadLine(std::istream& in, size_t limit, std::string* line) {
  line->clear();
  std::istream::int_type c = in.get();
  if (c == std::istream::traits_type::eof()) return false;
  for (; c != std::istream::traits_type::eof() && c != '\n'; c = in.get()) {
    // Storing one character past the limit lets ParseWords tell an over-long line by its size.
    if (line->size() <= limit) line->push_back(static_cast<char>(c));
  }
  // Files from Windows end their lines with CR LF.
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

// '\r' counts too, so a stray carriage return inside a line parts numbers.
bool IsSeparator(char c) {
  return c == ' ' || c == ',' || c == '\t' || c == '\r';
}

// One piece as a 16-bit word. Accepts the signed and the unsigned reading of a word
// (-32768 to 65535); anything else is not a word this program wrote.
bool ParseWord(const std::string& line, size_t begin, size_t end, uint16_t* word) {
  bool negative = false;
  // A lone sign leaves no digits, so "-" fails at the next check.
  if (line[begin] == '-' || line[begin] == '+') negative = line[begin++] == '-';
  if (begin == end) return false;
  long value = 0;
  for (size_t i = begin; i < end; ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
    value = value * 10 + (line[i] - '0');
    // Checking after each digit keeps `value` small and rejects "70000" early.
    if (value > 65535) return false;
  }
  if (negative) value = -value;
  // Negative words wrap into the unsigned range: "-1" gives 65535 and "-2" gives 65534.
  if (value < -32768) return false;
  *word = static_cast<uint16_t>(value);
  return true;
}

// Takes the first `count` numbers of a data line, separated by spaces and commas.
// Numbers after them are ignored.
bool ParseWords(const std::string& line, int count, uint16_t* words) {
  // A line cut short by ReadLine is one character over the limit and fails here.
  if (line.size() > kAlmanacFileLineLimit) return false;
  size_t pos = 0;
  for (int n = 0; n < count; ++n) {
    while (pos < line.size() && IsSeparator(line[pos])) ++pos;
    // A line with fewer than `count` numbers fails.
    if (pos == line.size()) return false;
    size_t end = pos;
    while (end < line.size() && !IsSeparator(line[end])) ++end;
    // A piece such as "1.5" or "12a" fails the whole line.
    if (!ParseWord(line, pos, end, &words[n])) return false;
    pos = end;
  }
  return true;
}

bool SkipHeader(std::istream& in) {
  std::string line;
  for (int i = 0; i < kHeaderLines; ++i) {
    // With limit 0 the header lines are consumed and kept at most one character long.
    if (!ReadLine(in, 0, &line)) return false;
  }
  return true;
}

AlmanacLoad ParseAlmanac(std::istream& in) {
  AlmanacLoad result;
  uint16_t table[kCollectionSatellites][kAlmanacWords] = {};
  std::string line;
  bool ok = SkipHeader(in);
  // The first bad line ends the loop, and no message is encoded. Lines after the last satellite
  // are never read.
  for (int sv = 0; ok && sv < kCollectionSatellites; ++sv) {
    ok = ReadLine(in, kAlmanacFileLineLimit, &line) && ParseWords(line, kAlmanacWords, table[sv]);
  }
  if (!ok) {
    result.error = kAlmanacFormatError;
    return result;
  }
  result.message = EncodeSetAlmanac(table);
  return result;
}

EphemerisLoad ParseEphemeris(std::istream& in) {
  EphemerisLoad result;
  std::string line;
  bool ok = SkipHeader(in);
  for (int n = 0; ok && n < kCollectionSatellites; ++n) {
    uint16_t words[kEphemerisWords] = {};
    ok = ReadLine(in, kAlmanacFileLineLimit, &line) && ParseWords(line, kEphemerisWords, words);
    // A line whose first word is 0 or above kCollectionSatellites is parsed but encodes no
    // message.
    if (ok && words[0] >= 1 && words[0] <= kCollectionSatellites) {
      result.messages.push_back(EncodeSetEphemeris(words));
    }
  }
  // Messages encoded before the bad line stay in the result next to the error.
  if (!ok) result.error = kEphemerisFormatError;
  return result;
}

}  // namespace

std::string CalendarTimeText(const std::tm& utc) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The modulo keeps the index inside the tables: tm_mon -1 gives ((-1 % 12) + 12) % 12 = 11.
  const int day = ((utc.tm_wday % 7) + 7) % 7;
  const int month = ((utc.tm_mon % 12) + 12) % 12;
  char text[64];
  std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %ld", kDays[day], kMonths[month],
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, 1900L + utc.tm_year);
  return text;
}

std::string AlmanacFileText(const ProgramState& state, const Clock& clock) {
  std::string text = Header("Almanac", clock);
  char number[16];
  // Almanac words are written signed, so 65535 appears as -1. ParseWord accepts both readings, so
  // loading the file gives back the same word.
  for (const auto& satellite : state.AlmanacTable) {
    for (int w = 0; w < kAlmanacWords; ++w) {
      std::snprintf(number, sizeof number, w == 0 ? "%d" : ", %d",
                    static_cast<int>(static_cast<int16_t>(satellite[w])));
      text += number;
    }
    text += '\n';
  }
  return text;
}

std::string EphemerisFileText(const ProgramState& state, const Clock& clock) {
  std::string text = Header("Ephemeris", clock);
  char number[16];
  for (const auto& satellite : state.EphemerisTable) {
    for (int w = 0; w < kEphemerisWords; ++w) {
      // Ephemeris words are written unsigned, from 0 to 65535.
      std::snprintf(number, sizeof number, w == 0 ? "%u" : ", %u",
                    static_cast<unsigned>(satellite[w]));
      text += number;
    }
    text += '\n';
  }
  return text;
}

std::string WriteAlmanacFile(const std::string& path, const ProgramState& state,
                             const Clock& clock) {
  return WriteText(path, AlmanacFileText(state, clock), kCannotOpenAlmanacFile);
}

std::string WriteEphemerisFile(const std::string& path, const ProgramState& state,
                               const Clock& clock) {
  return WriteText(path, EphemerisFileText(state, clock), kCannotOpenEphemerisFile);
}

std::string WritePendingAlmanacFile(ProgramState& state, const Clock& clock) {
  std::string error = WriteAlmanacFile(state.pendingAlmanacFile, state, clock);
  // After a failed write the pending path stays set.
  if (error.empty()) state.pendingAlmanacFile.clear();
  return error;
}

std::string WritePendingEphemerisFile(ProgramState& state, const Clock& clock) {
  std::string error = WriteEphemerisFile(state.pendingEphemerisFile, state, clock);
  if (error.empty()) state.pendingEphemerisFile.clear();
  return error;
}

std::string AlmanacWrittenNotice(const std::string& path) {
  return "Almanac Data Written to:\n\n" + path;
}

std::string EphemerisWrittenNotice(const std::string& path) {
  return "Ephemeris Data Written to:\n\n" + path;
}

AlmanacLoad ParseAlmanacText(const std::string& content) {
  std::istringstream in(content);
  return ParseAlmanac(in);
}

AlmanacLoad LoadAlmanacFile(const std::string& path) {
  // Opened binary so CR LF lines arrive whole, and ReadLine drops the CR.
  std::ifstream in(path, std::ios::binary);
  // An unopenable file gives the open error with no message.
  if (!in) return AlmanacLoad{kCannotOpenAlmanacFile, {}};
  return ParseAlmanac(in);
}

EphemerisLoad ParseEphemerisText(const std::string& content) {
  std::istringstream in(content);
  return ParseEphemeris(in);
}

EphemerisLoad LoadEphemerisFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return EphemerisLoad{kCannotOpenEphemerisFile, {}};
  return ParseEphemeris(in);
}
