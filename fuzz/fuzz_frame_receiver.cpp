// Arbitrary bytes through the frame receiver, the dispatch and the log formatters, in
// chunks whose sizes the input itself chooses.
#include <cstddef>
#include <cstdint>
#include <string>

#include "protocol/dispatch.h"
#include "protocol/receive_hooks.h"
#include "protocol/frame_receiver.h"
#include "protocol/log_formats.h"

namespace {

class Port : public OkToSendTarget {
 public:
  void SetOkToSend(int flag) override { this->flag = flag; }
  int flag = 1;
};

class FormattingSink : public FrameSink {
 public:
  void OnChunk() override {}
  void OnFrame(const uint8_t* payload, int n) override {
    DispatchBinary(record, payload, n, &port, state, hooks);
    Format();
  }
  void OnLine(const uint8_t* line, int n) override {
    DispatchText(record, line, n, state, hooks);
    Format();
  }
  void OnChecksumError() override {}

  void Format() {
    if (LogFormatter format = LogFormatterFor(record.type)) format(record, state, line);
  }

  MessageRecord record;
  ProgramState state;
  NullReceiveHooks hooks;
  Port port;
  std::string line;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FormattingSink sink;
  // The first byte picks the software generation, so both forms of message 19 and
  // both mode readings are reached, and whether collections have a file pending.
  sink.state.RxSoftwareGeneration = data[0] % 4 - 1;
  if (data[0] & 0x10) {
    sink.state.pendingAlmanacFile = "fuzz.alm";
    sink.state.pendingEphemerisFile = "fuzz.eph";
  }
  FrameReceiver receiver;
  size_t at = 1;
  size_t step = 0;
  while (at < size) {
    // Chunk sizes from 1 to 64 bytes, driven by the data so splits land everywhere.
    const size_t chunk = 1 + (data[(at + step) % size] & 0x3F);
    const size_t n = size - at < chunk ? size - at : chunk;
    receiver.Receive(data + at, n, sink);
    at += n;
    ++step;
  }
  return 0;
}
