#include "document/nmea_record_output.h"

#include <cstdlib>
#include <cstring>

#include "platform/nmea_tcp_server.h"
#include "protocol/nmea_output.h"
#include "protocol/program_state.h"

namespace {

constexpr MessageId kTextRecord = 255;

// False only for a sentence whose "*hh" disagrees with its text: a line damaged on the
// way in is not handed on as if it were the receiver's. A sentence without a checksum
// is the receiver's choice and passes.
bool ChecksumHolds(const char* line, size_t n) {
  while (n > 0 && (line[n - 1] == '\r' || line[n - 1] == '\n')) --n;
  if (n < 4 || line[n - 3] != '*') return true;
  unsigned sum = 0;
  for (size_t i = 1; i < n - 3; ++i) sum ^= static_cast<unsigned char>(line[i]);
  char digits[3] = {line[n - 2], line[n - 1], '\0'};
  char* end = nullptr;
  const unsigned long given = std::strtoul(digits, &end, 16);
  return end == digits + 2 && given == sum;
}

}  // namespace

void SendRecordAsNmea(NmeaTcpServer& server, const MessageRecord& record,
                      const ProgramState& state) {
  if (!server.Running()) return;
  if (record.type == kTextRecord) {
    // A text message inside binary data is the receiver talking, not a sentence.
    const size_t n = strnlen(state.AsciiText, state.AsciiTextLength);
    if (state.textMode && ChecksumHolds(state.AsciiText, n)) server.PassThrough(state.AsciiText, n);
    return;
  }
  server.Send(NmeaSentencesFor(record, state.RxSoftwareGeneration));
}
