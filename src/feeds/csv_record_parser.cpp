/*
 * Parses one replay CSV line into a record. The line is split into fields; then either seven
 * decimal fields become a navigation record of type 1, or the remaining fields are read as
 * hexadecimal payload bytes and decoded through the binary dispatcher.
 */
#include "feeds/csv_record_parser.h"

#include "protocol/dispatch.h"
#include "protocol/program_state.h"

namespace {

struct Field {
  const char* text;
  size_t length;
};

// Longer payloads than a frame can carry are cut to the largest one.
constexpr int kMaxPayload = 255;
// Fields beyond what the largest message line can use are only counted.
constexpr size_t kMaxFields = kMaxPayload + 2;

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // 99 exceeds every base used, so any other character ends the digits.
  return 99;
}

}  // namespace

int32_t LenientNumber(const char* text, size_t length, int base) {
  size_t i = 0;
  while (i < length && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  // The sign is read once; the value is built unsigned and negated by wraparound, so "-12x" in
  // base 10 gives -12.
  if (i < length && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint32_t value = 0;
  for (; i < length && DigitValue(text[i]) < base; ++i)
    value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(DigitValue(text[i]));
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

const char* CsvLineErrorText(CsvLineResult result) {
  switch (result) {
    case CsvLineResult::kInvalidData: return "Invalid data encountered.";
    case CsvLineResult::kCountsNotEqual: return "Item counts not equal.";
    case CsvLineResult::kRecord: break;
  }
  return "";
}

CsvLineResult ParseCsvLine(const char* line, size_t length, const CsvBaseTime& base,
                           MessageRecord& record, ProgramState& state, ReceiveHooks& hooks) {
  Field fields[kMaxFields];
  size_t count = 0;
  // Runs of commas are skipped, so empty fields are not counted: "1,,2" has two fields.
  for (size_t i = 0; i < length;) {
    if (line[i] == ',') {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < length && line[i] != ',') ++i;
    // Fields past kMaxFields are counted but not stored; the payload cap keeps every index read
    // below kMaxFields.
    if (count < kMaxFields) fields[count] = {line + start, i - start};
    ++count;
  }
  auto dec = [&](size_t k) { return LenientNumber(fields[k].text, fields[k].length, 10); };
  auto hex = [&](size_t k) { return LenientNumber(fields[k].text, fields[k].length, 16); };

  // The seven-field test comes first, so any seven-field line is taken as a position, whatever its
  // text.
  if (count == 7) {
    record.ClearCurrent();
    NavigationSection& nav = record.navigation;
    // A week is 604800 s; whole weeks past the base time carry into the week number.
    const int64_t total = int64_t{base.tow} + 100 * int64_t{dec(0)};
    int64_t weeks = total / kWeekTowHundredths;
    int64_t rest = total % kWeekTowHundredths;
    // Division truncates toward zero, so a time before the base leaves a negative remainder, which
    // is moved into the previous week: base tow 500 with a field of -10 gives a total of -500,
    // hence tow 60,479,500 one week earlier.
    if (rest < 0) {
      rest += kWeekTowHundredths;
      --weeks;
    }
    const uint32_t tow = static_cast<uint32_t>(rest);
    const uint16_t week = static_cast<uint16_t>(base.week + weeks);
    nav.id = 1;
    nav.x = dec(1);
    nav.y = dec(2);
    nav.z = dec(3);
    // Velocity fields are scaled by 8 and stored in 16 bits.
    nav.vx = static_cast<int16_t>(dec(4) * 8);
    nav.vy = static_cast<int16_t>(dec(5) * 8);
    nav.vz = static_cast<int16_t>(dec(6) * 8);
    nav.week = week;
    nav.tow = tow;
    record.type = 1;
    return CsvLineResult::kRecord;
  }
  if (count < 2) {
    record.ClearCurrent();
    return CsvLineResult::kInvalidData;
  }
  uint8_t payload[kMaxPayload];
  size_t bytes = count - 1;
  if (bytes > kMaxPayload) bytes = kMaxPayload;
  for (size_t k = 0; k < bytes; ++k) payload[k] = static_cast<uint8_t>(hex(k + 1));
  // The record is decoded before the count check, so a line that fails the check has still updated
  // the record and the state.
  DispatchBinary(record, payload, static_cast<int>(bytes), nullptr, state, hooks);
  // The first field declares a count that must equal the field count plus 2: a line of four fields
  // passes only when its first field reads 6 in hex.
  if (static_cast<uint32_t>(hex(0)) != count + 2) return CsvLineResult::kCountsNotEqual;
  return CsvLineResult::kRecord;
}
