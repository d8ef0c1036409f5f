// CSV replay lines: any bytes, any length, with any base time.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "feeds/csv_record_parser.h"
#include "protocol/log_formats.h"
#include "protocol/program_state.h"
#include "protocol/receive_hooks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  CsvBaseTime base;
  std::memcpy(&base.week, data, 2);
  std::memcpy(&base.tow, data + 2, 4);
  static ProgramState state;
  static MessageRecord record;
  NullReceiveHooks hooks;
  const char* line = reinterpret_cast<const char*>(data + 6);
  size_t length = size - 6;
  // The replay reads at most 2047 bytes a line.
  for (size_t at = 0; at < length; at += 2047) {
    size_t piece = length - at < 2047 ? length - at : 2047;
    ParseCsvLine(line + at, piece, base, record, state, hooks);
    std::string out;
    if (LogFormatter format = LogFormatterFor(record.type)) format(record, state, out);
  }
  return 0;
}
