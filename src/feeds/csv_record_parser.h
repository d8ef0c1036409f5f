// One line of a CSV replay file into a record. Position lines (exactly seven fields)
// become navigation records of type 1; any other line is a message written as
// hexadecimal payload bytes, decoded as the wire payload it stands for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/gps_time.h"
#include "protocol/message_record.h"

class ReceiveHooks;
struct ProgramState;

enum class CsvLineResult { kRecord, kInvalidData, kCountsNotEqual };

constexpr uint32_t kWeekTowHundredths = kGpsWeekHundredths;

struct CsvBaseTime {
  uint16_t week = 0;
  uint32_t tow = 0;  // hundredths of a second
};

// `line` holds `length` bytes, possibly with its line end attached to the last field.
// Comment lines are the caller's business.
CsvLineResult ParseCsvLine(const char* line, size_t length, const CsvBaseTime& base,
                           MessageRecord& record, ProgramState& state, ReceiveHooks& hooks);

// The error text the replay shows for a failed line.
const char* CsvLineErrorText(CsvLineResult result);

// Reads leniently as the replay files want: blanks and a sign first, then digits of
// `base` up to the first other character; no digits give 0. Wraps modulo 2^32.
int32_t LenientNumber(const char* text, size_t length, int base);
