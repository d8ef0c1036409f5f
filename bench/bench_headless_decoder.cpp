// The headless decoder on a 64 MiB capture of mixed messages: the replay path with
// every loggable message written (in-process), and the whole corvane-log command next
// to xxd hex-dumping the same file, both timed in this one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "feeds/binary_file_source.h"
#include "platform/clock.h"
#include "feeds/measured_feed.h"
#include "feeds/program_core.h"
#include "platform/memory_profile.h"
#include "protocol/message_catalogue.h"
#include "protocol/synthetic_capture.h"
#include "cli/console_services.h"
#include "cli/immediate_timer_loop.h"

namespace {

// 64 << 20 is 67,108,864 bytes.
constexpr size_t kCaptureBytes = 64u << 20;

// All three benchmarks share this file, which is written once on first use, so each one handles
// identical bytes.
const std::string& CapturePath() {
  static const std::string path = [] {
    std::string p = "/tmp/corvane-bench-capture.bin";
    std::vector<uint8_t> bytes = MakeMixedCapture(kCaptureBytes, 7);
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
    return p;
  }();
  return path;
}

size_t CaptureSize() {
  // Opening with ios::ate puts the read position at the end, so tellg gives the file's length.
  std::ifstream in(CapturePath(), std::ios::binary | std::ios::ate);
  return static_cast<size_t>(in.tellg());
}

// Every iteration builds a new core, log and feed, so setup and teardown are counted in the timing
// along with decoding.
void BM_ReplayAndLogAll(benchmark::State& state) {
  const std::string& path = CapturePath();
  std::FILE* sink = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    MemoryProfile profile;
    SystemClock clock;
    ImmediateTimerLoop timers;
    ConsoleServices services;
    ProgramCore core(profile, clock, timers, services, "/dev/null");
    int flags[256];
    // Selects every message id from 1 to 255 that has a log name. Id 0 is never selected.
    for (int id = 0; id < 256; ++id) flags[id] = id != 0 && LogMessageNames[id] != nullptr;
    // The /dev/null stream is opened once, outside the loop, and reused by every iteration's log.
    core.log.OpenStream(sink, false);
    core.log.SetSelection(flags);
    CMeasuredFeed feed(core.context);
    feed.source = std::make_unique<CBinaryFileSource>(&feed, core.context, path);
    feed.source->Open(kModeSelfPaced, "");
    feed.source->Start();
    // The file source is self-paced, and the immediate timer loop drives it. Run is given
    // services.sourceEnded.
    timers.Run(services.sourceEnded);
    // The feed is closed before the log is closed.
    feed.Close();
    core.log.CloseHeadless(false);
  }
  std::fclose(sink);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * CaptureSize()));
}
BENCHMARK(BM_ReplayAndLogAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs the shell command once per iteration, so process and shell start-up are part of the time. A
// nonzero exit status marks the benchmark as failed.
void RunCommand(benchmark::State& state, const std::string& command) {
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * CaptureSize()));
}

void BM_CorvaneLogAllCommand(benchmark::State& state) {
  const char* bin = std::getenv("CORVANE_BIN_DIR");
  // CORVANE_BIN_DIR overrides the default build/bin directory.
  std::string log = std::string(bin ? bin : "build/bin") + "/corvane-log";
  RunCommand(state, log + " --all " + CapturePath() + " > /dev/null");
}
BENCHMARK(BM_CorvaneLogAllCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XxdCommand(benchmark::State& state) {
  // xxd reads the same 64 MiB file, as a baseline for plain read-and-print speed.
  RunCommand(state, "xxd " + CapturePath() + " > /dev/null");
}
BENCHMARK(BM_XxdCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
