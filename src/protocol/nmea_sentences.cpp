/*
 * Handles NMEA text for the receiver link. It computes checksums, builds outgoing sentences and
 * checks received lines. It also names the synchronisation sentence and baud per receiver
 * generation, and encodes the binary payload that switches the receiver to NMEA. FindSentence does
 * the parsing behind both NmeaChecksumValid and NmeaSentenceText, which differ only in what they
 * return.
 */
#include "protocol/nmea_sentences.h"

#include <cstdio>
#include <cstring>

const char kSwitchToBinary38400[] = "PVLK100,0,38400,8,1,0";
const char kSwitchToBinary19200[] = "PVLK100,0,19200,8,1,0";
const char kEnableDevelopmentNmea[] = "PVLK105,01";

const char* const kSynchronizeBaudRates[kSynchronizeRateCount] = {"1200",  "2400",  "4800", "9600",
                                                                  "19200", "38400", "57600"};

uint8_t NmeaChecksum(const char* text, size_t n) {
  uint8_t sum = 0;
  // The checksum is a plain XOR, so it does not depend on byte order and an empty text gives 0.
  for (size_t i = 0; i < n; ++i) sum ^= static_cast<uint8_t>(text[i]);
  return sum;
}

std::string BuildNmeaSentence(const char* text, size_t n) {
  // A text over the limit gives an empty string rather than a cut sentence.
  if (n > kMaxNmeaText) return {};
  // The text ends at its first zero byte within n. A null text gives an empty body with checksum
  // 00, which builds "\r\n$*00\r\n".
  const void* zero = text != nullptr ? std::memchr(text, 0, n) : nullptr;
  const size_t length = text == nullptr   ? 0
                        : zero != nullptr ? static_cast<const char*>(zero) - text
                                          : n;
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", NmeaChecksum(text, length));
  // Outgoing sentences start with CR LF as well as ending with it.
  std::string sentence = "\r\n$";
  sentence.append(text == nullptr ? "" : text, length);
  sentence += tail;
  return sentence;
}

std::string BuildNmeaSentence(const std::string& text) {
  return BuildNmeaSentence(text.c_str(), text.size());
}

namespace {

// Upper- and lower-case hex digits are both accepted. Any other character gives -1, which makes
// the line invalid.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsLineEnd(char c) {
  return c == '\r' || c == '\n';
}

// Locates the text of a sentence: [*begin, *end) lies between "$" and "*".
bool FindSentence(const char* line, size_t n, size_t* begin, size_t* end) {
  if (line == nullptr) return false;
  size_t first = 0;
  while (first < n && IsLineEnd(line[first])) ++first;
  // CR and LF are trimmed from both ends first, so "$..*hh\r\n" and bare "$..*hh" both parse.
  size_t last = n;
  while (last > first && IsLineEnd(line[last - 1])) --last;
  // "$", at least the "*" and two digits.
  if (last - first < 4 || line[first] != '$' || line[last - 3] != '*') return false;
  // The last two characters must both be hex digits.
  const int high = HexValue(line[last - 2]);
  const int low = HexValue(line[last - 1]);
  if (high < 0 || low < 0) return false;
  // For "$AB*03", the text is "AB", and 'A' XOR 'B' is 0x03, which matches the digits.
  const size_t textBegin = first + 1;
  const size_t textEnd = last - 3;
  // A second '$', a '*' or a line break inside the text means the line holds more than one
  // sentence, so it is rejected.
  for (size_t i = textBegin; i < textEnd; ++i) {
    if (line[i] == '$' || line[i] == '*' || IsLineEnd(line[i])) return false;
  }
  if (NmeaChecksum(line + textBegin, textEnd - textBegin) != ((high << 4) | low)) return false;
  *begin = textBegin;
  *end = textEnd;
  return true;
}

}  // namespace

bool NmeaChecksumValid(const char* line, size_t n) {
  size_t begin = 0;
  size_t end = 0;
  return FindSentence(line, n, &begin, &end);
}

std::string NmeaSentenceText(const char* line, size_t n) {
  size_t begin = 0;
  size_t end = 0;
  if (!FindSentence(line, n, &begin, &end)) return {};
  return std::string(line + begin, end - begin);
}

const char* SynchronizeSentence(int rxSoftwareGeneration) {
  // Every generation other than 2, including 0 for an unknown version, gets the 19200 sentence.
  return rxSoftwareGeneration == 2 ? kSwitchToBinary38400 : kSwitchToBinary19200;
}

const char* SynchronizeBaud(int rxSoftwareGeneration) {
  return rxSoftwareGeneration == 2 ? "38400" : "19200";
}

const char* NmeaModeName(int mode) {
  static const char* const kNames[] = {"On", "Off", "Enable", "Disable", "Sending Break"};
  // Modes outside 0 to 4 get an empty name instead of reading past the table.
  return mode >= 0 && mode <= 4 ? kNames[mode] : "";
}

NmeaSelection NmeaSelectionWithoutDialog() {
  return NmeaSelection{};
}

// The layout is the message id 129 and the mode, then ten pairs of rate and checksum flag, then
// the baud in two bytes: 2 + 20 + 2 = 24 bytes.
Payload EncodeSetNmeaMode(uint8_t mode, const NmeaSelection& selection) {
  Payload payload;
  payload.reserve(24);
  payload.push_back(129);
  payload.push_back(mode);
  for (int32_t rate : selection.rates) {
    // Only the low 8 bits of each rate are sent.
    payload.push_back(static_cast<uint8_t>(rate));
    payload.push_back(selection.useChecksums ? 1 : 0);
  }
  // The number LeadingInteger gives for the baud text is cut to 16 bits and sent high byte first.
  // For example, 19200 goes out as 0x4B then 0x00.
  const auto baud = static_cast<uint16_t>(LeadingInteger(selection.baud));
  payload.push_back(static_cast<uint8_t>(baud >> 8));
  payload.push_back(static_cast<uint8_t>(baud));
  return payload;
}
