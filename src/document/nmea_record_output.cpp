#include "document/nmea_record_output.h"

#include "platform/nmea_tcp_server.h"
#include "protocol/nmea_output.h"
#include "protocol/program_state.h"

namespace {
constexpr MessageId kTextRecord = 255;
}  // namespace

void SendRecordAsNmea(NmeaTcpServer& server, const MessageRecord& record,
                      const ProgramState& state) {
  if (!server.Running()) return;
  if (record.type == kTextRecord) {
    // A text message inside binary data is the receiver talking, not a sentence.
    if (state.textMode) server.PassThrough(state.AsciiText, state.AsciiTextLength);
    return;
  }
  server.Send(NmeaSentencesFor(record, state.RxSoftwareGeneration));
}
