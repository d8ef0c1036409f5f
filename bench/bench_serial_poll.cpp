// The serial link's receive side. One read poll with a full 4096-byte input queue: read,
// framing, dispatch, record copies, the log with every message selected, and the
// notifications; it must take well under a millisecond. Over a pseudo-terminal: the
// sustained rate with nothing lost (921600 baud carries 92160 bytes a second) and the
// latency from the peer's write to the decoded record, with the port's descriptor
// watched as corvane-log watches it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "cli/console_services.h"
#include "cli/immediate_timer_loop.h"
#include "feeds/measured_feed.h"
#include "feeds/program_core.h"
#include "feeds/serial_source.h"
#include "platform/clock.h"
#include "platform/fd_watch.h"
#include "platform/memory_profile.h"
#include "platform/pseudo_terminal.h"
#include "protocol/message_catalogue.h"
#include "protocol/outgoing_frame.h"
#include "protocol/receiver_message_encoder.h"
#include "protocol/synthetic_capture.h"

namespace {

// A port whose input queue always holds the next 4096 bytes of a capture.
class CapturePort : public SerialPort {
 public:
  explicit CapturePort(const std::vector<uint8_t>& capture) : capture_(capture) {}
  std::string Open(const std::string&, int) override { return ""; }
  bool IsOpen() const override { return true; }
  void Close() override {}
  // Refilled before each poll: a drained queue stays empty until then.
  void Queue(int n) { queued_ = n; }
  int BytesWaitingIn() override { return queued_; }
  int BytesWaitingOut() override { return 0; }
  int Read(uint8_t* buffer, size_t capacity) override {
    size_t n = std::min({capacity, capture_.size() - at_, static_cast<size_t>(queued_)});
    queued_ -= static_cast<int>(n);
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
  int queued_ = 0;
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
  auto port = std::make_unique<CapturePort>(capture);
  CapturePort* queue = port.get();
  auto source = std::make_unique<CSerialSource>(&feed, core.context, "bench", "115200",
                                                core.serialReceiver, std::move(port));
  CSerialSource* serial = source.get();
  feed.source = std::move(source);
  if (!serial->Open(kModeSelfPaced, "")) state.SkipWithError("could not open");
  for (auto _ : state) {
    queue->Queue(4096);
    serial->port.OnTimer(kTimerReadPoll);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
  feed.Close();
  core.log.CloseHeadless(false);
  std::fclose(sink);
}
BENCHMARK(BM_ReadPollOf4096Bytes)->Unit(benchmark::kMicrosecond);

// The desktop program's receive path on the slave side of a pty, read as corvane-log
// reads it: poll(2) on the port's descriptor.
struct CountingServices : ConsoleServices {
  void NotifyDocuments(int code, const MessageRecord* record) override {
    records += code == kNewRecord;
    ConsoleServices::NotifyDocuments(code, record);
  }
  size_t records = 0;
};

struct PtyLink {
  MemoryProfile profile;
  SystemClock clock;
  ImmediateTimerLoop timers;
  CountingServices services;
  ProgramCore core{profile, clock, timers, services, "/dev/null"};
  CMeasuredFeed feed{core.context};
  PseudoTerminal pty;
  CSerialSource* serial = nullptr;
  size_t bytes = 0;

  bool Open() {
    if (!pty.Open().empty()) return false;
    core.state.RxSoftwareGeneration = 2;
    auto source = std::make_unique<CSerialSource>(&feed, core.context, pty.SlavePath(), "921600",
                                                  core.serialReceiver);
    serial = source.get();
    serial->onRawBytes = [this](const uint8_t*, int n) { bytes += static_cast<size_t>(n); };
    feed.source = std::move(source);
    return feed.source->Open(kModeSelfPaced, "") != 0;
  }
  ~PtyLink() { feed.Close(); }
};

void BM_PtySustained921600(benchmark::State& state) {
  static const std::vector<uint8_t> second = MakeMixedCapture(92160, 5);
  PtyLink link;
  if (!link.Open()) return state.SkipWithError("no pty");
  size_t expected = 0;
  for (auto _ : state) {
    std::thread writer([&] { link.pty.Write(second.data(), second.size(), 5000); });
    expected += second.size();
    while (link.bytes < expected) {
      if (PollOnce(link.serial->port, 2000) <= 0) break;
    }
    writer.join();
    if (link.bytes != expected) return state.SkipWithError("bytes lost on the link");
  }
  state.SetBytesProcessed(static_cast<int64_t>(link.bytes));
  state.counters["records"] =
      benchmark::Counter(static_cast<double>(link.services.records), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PtySustained921600)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PtyFirstByteToRecord(benchmark::State& state) {
  NavigationSection nav{};
  nav.id = 2;
  const std::vector<uint8_t> frame = FrameBytes(EncodeNavigation(nav));
  PtyLink link;
  if (!link.Open()) return state.SkipWithError("no pty");
  for (auto _ : state) {
    const size_t before = link.services.records;
    const auto start = std::chrono::steady_clock::now();
    link.pty.Write(frame.data(), frame.size());
    while (link.services.records == before) {
      if (PollOnce(link.serial->port, 1000) <= 0) return state.SkipWithError("no record");
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
  }
}
BENCHMARK(BM_PtyFirstByteToRecord)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
