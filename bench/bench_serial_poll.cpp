// One 50 ms read poll of the serial link with a full 4096-byte input queue: read,
// framing, dispatch, record copies, the log with every message selected, and the
// notifications. It must take well under a millisecond.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "cli/console_services.h"
#include "cli/immediate_timer_loop.h"
#include "feeds/measured_feed.h"
#include "feeds/program_core.h"
#include "feeds/serial_source.h"
#include "platform/clock.h"
#include "platform/memory_profile.h"
#include "protocol/message_catalogue.h"
#include "protocol/synthetic_capture.h"

namespace {

// A port whose input queue always holds the next 4096 bytes of a capture.
class CapturePort : public SerialPort {
 public:
  explicit CapturePort(const std::vector<uint8_t>& capture) : capture_(capture) {}
  std::string Open(const std::string&, int) override { return ""; }
  bool IsOpen() const override { return true; }
  void Close() override {}
  int BytesWaitingIn() override { return 4096; }
  int BytesWaitingOut() override { return 0; }
  int Read(uint8_t* buffer, size_t capacity) override {
    size_t n = std::min(capacity, capture_.size() - at_);
    std::memcpy(buffer, capture_.data() + at_, n);
    at_ = at_ + n >= capture_.size() ? 0 : at_ + n;
    return static_cast<int>(n);
  }
  int Write(const uint8_t*, size_t count) override { return static_cast<int>(count); }
  bool SetBreak(bool) override { return true; }
  void Purge() override {}
  bool SetBaud(int) override { return true; }

 private:
  const std::vector<uint8_t>& capture_;
  size_t at_ = 0;
};

void BM_ReadPollOf4096Bytes(benchmark::State& state) {
  static const std::vector<uint8_t> capture = MakeMixedCapture(4u << 20, 3);
  MemoryProfile profile;
  SystemClock clock;
  ImmediateTimerLoop timers;
  ConsoleServices services;
  ProgramCore core(profile, clock, timers, services, "/dev/null");
  std::FILE* sink = std::fopen("/dev/null", "w");
  int flags[256];
  for (int id = 0; id < 256; ++id) flags[id] = id != 0 && LogMessageNames[id] != nullptr;
  core.log.OpenStream(sink, false);
  core.log.SetSelection(flags);
  core.state.RxSoftwareGeneration = 2;
  CMeasuredFeed feed(core.context);
  auto source = std::make_unique<CSerialSource>(&feed, core.context, "bench", "115200",
                                                core.serialReceiver,
                                                std::make_unique<CapturePort>(capture));
  CSerialSource* serial = source.get();
  feed.source = std::move(source);
  if (!serial->Open(kModeSelfPaced, "")) state.SkipWithError("could not open");
  for (auto _ : state) serial->port.OnTimer(kTimerReadPoll);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
  feed.Close();
  core.log.CloseHeadless(false);
  std::fclose(sink);
}
BENCHMARK(BM_ReadPollOf4096Bytes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
