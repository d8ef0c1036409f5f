// Throughput of the receive path: framing plus dispatch of a mixed capture, in the
// chunk sizes the serial and the file sources deliver.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "protocol/dispatch.h"
#include "protocol/receive_hooks.h"
#include "protocol/frame_receiver.h"
#include "protocol/synthetic_capture.h"

namespace {

// Sends binary frames and text lines through their dispatchers into a single shared record and
// state, counting each message. Checksum errors are neither dispatched nor counted.
class DispatchingSink : public FrameSink {
 public:
  void OnChunk() override {}
  void OnFrame(const uint8_t* payload, int n) override {
    DispatchBinary(record, payload, n, nullptr, state, hooks);
    ++messages;
  }
  void OnLine(const uint8_t* line, int n) override {
    DispatchText(record, line, n, state, hooks);
    ++messages;
  }
  void OnChecksumError() override {}

  MessageRecord record;
  ProgramState state;
  NullReceiveHooks hooks;
  // Never reset, so it counts messages across all iterations.
  int64_t messages = 0;
};

const std::vector<uint8_t>& Capture() {
  // Built once in memory, so no file I/O enters the timing.
  static const std::vector<uint8_t> capture = MakeMixedCapture(64u << 20, 20240601);
  return capture;
}

void BM_ReceiveAndDispatch(benchmark::State& state) {
  const std::vector<uint8_t>& capture = Capture();
  const size_t chunk = static_cast<size_t>(state.range(0));
  // Created once, so any state the receiver keeps at the end of one pass carries into the next.
  FrameReceiver receiver;
  DispatchingSink sink;
  for (auto _ : state) {
    for (size_t at = 0; at < capture.size(); at += chunk) {
      // The final chunk may be shorter. With 1000-byte chunks, 67,108,864 bytes give 67108 full
      // chunks and one of 864 bytes.
      const size_t n = capture.size() - at < chunk ? capture.size() - at : chunk;
      receiver.Receive(capture.data() + at, n, sink);
    }
    // Keeps the dispatched result observable, so the dispatch work cannot be optimised away.
    benchmark::DoNotOptimize(sink.record.type);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(capture.size()));
  // The total message count is reported as a rate over the whole run time.
  state.counters["messages"] =
      benchmark::Counter(static_cast<double>(sink.messages), benchmark::Counter::kIsRate);
}

// 4096: a serial read; 1000: a file replay piece.
BENCHMARK(BM_ReceiveAndDispatch)->Arg(4096)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
