// corvane-log: the headless decoder. Replays captures through the same receive path
// and message log as the desktop program, as fast as the machine allows, or decodes a
// live receiver on a serial port in real time.
#include <csignal>
#include <cstdio>
#include <memory>

#include "cli/console_services.h"
#include "cli/immediate_timer_loop.h"
#include "cli/log_options.h"
#include "cli/real_time_timer_loop.h"
#include "document/fix_statistics.h"
#include "document/fix_summary.h"
#include "feeds/binary_file_source.h"
#include "feeds/measured_feed.h"
#include "feeds/program_core.h"
#include "feeds/serial_source.h"
#include "feeds/text_file_source.h"
#include "feeds/true_feed.h"
#include "platform/clock.h"
#include "platform/ini_profile.h"
#include "platform/memory_profile.h"
#include "protocol/message_catalogue.h"

namespace {

void ChooseSelection(const LogOptions& options, int* flags) {
  for (int id = 0; id < 256; ++id) {
    switch (options.selection) {
      case LogOptions::Selection::kDefault:
        flags[id] = id == 2;
        break;
      case LogOptions::Selection::kDeveloper:
        flags[id] = id == 2 || id == 4 || id == 5 || id == 255;
        break;
      case LogOptions::Selection::kAll:
        flags[id] = id != 0 && LogMessageNames[id] != nullptr;
        break;
      case LogOptions::Selection::kList:
        flags[id] = options.selected[id];
        break;
    }
  }
}

// Replays one file through the measured feed; false when it could not be read whole.
bool Replay(ProgramCore& core, ConsoleServices& services, ImmediateTimerLoop& timers,
            CMeasuredFeed& feed, const LogOptions& options, const std::string& file) {
  std::string path = file == "-" ? "/dev/stdin" : file;
  int errorsBefore = services.errors;
  services.sourceEnded = false;
  if (options.format == LogOptions::Format::kCsv)
    feed.source = std::make_unique<CTextFileSource>(&feed, core.context, path);
  else
    feed.source = std::make_unique<CBinaryFileSource>(&feed, core.context, path);
  if (!feed.source->Open(kModeSelfPaced, "")) {
    feed.source.reset();
    return false;
  }
  feed.source->Start();
  timers.Run(services.sourceEnded);
  feed.Close();
  return services.errors == errorsBefore;
}

// Fix statistics over the records of the run, paired with a truth file when one is
// given. Only navigation records ask for truth: a tracker record would otherwise drop
// every position line of the file looking for a tracker of its own.
class StatisticsCollector {
 public:
  StatisticsCollector(ProgramCore& core, const LogOptions& options) : truthFeed_(core.context) {
    if (options.truth.empty()) return;
    truthFeed_.source = std::make_unique<CTextFileSource>(&truthFeed_, core.context, options.truth);
    // A file that cannot be opened has said so on stderr.
    truthOpen_ = truthFeed_.source->Open(kModePulled, "") != 0;
    if (truthOpen_) truthFeed_.source->Start();
  }
  bool truthOpen() const { return truthOpen_; }
  void Start() { statistics_.MarkStart(); }

  void Take(const MessageRecord& record) {
    if (record.type != 2) return;
    const NavigationSection& n = record.navigation;
    statistics_.AddEpoch(n);
    if (!truthOpen_) return;
    const MessageRecord* truth = truthFeed_.MatchTrue(record);
    if (truth && truth->type == 1 && ClassifyFix(n.Mode1) != FixKind::kNoFix)
      statistics_.AddTruthPair(n, truth->navigation);
  }

  void Print(bool withTruth) const {
    for (const SummaryLine& line : SummaryLines(statistics_, withTruth))
      std::printf("%s\n", SummaryText(line).c_str());
  }

 private:
  CTrueFeed truthFeed_;
  bool truthOpen_ = false;
  FixStatistics statistics_;
};

volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int) {
  interrupted = 1;
}

// Without SA_RESTART, so the loop's wait ends as soon as the signal arrives.
void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Reads the receiver on the port until the time is up or a signal arrives; false when
// the port could not be opened or the capture not written.
bool Live(ProgramCore& core, RealTimeTimerLoop& timers, const Clock& clock, CMeasuredFeed& feed,
          const LogOptions& options) {
  std::FILE* capture = nullptr;
  if (!options.record.empty()) {
    capture = std::fopen(options.record.c_str(), "wb");
    if (!capture) {
      std::fprintf(stderr, "corvane-log: cannot write %s\n", options.record.c_str());
      return false;
    }
  }
  bool captureOk = true;
  auto serial = std::make_unique<CSerialSource>(&feed, core.context, options.port, options.baud,
                                                core.serialReceiver);
  if (capture) {
    serial->onRawBytes = [&](const uint8_t* bytes, int n) {
      if (captureOk &&
          std::fwrite(bytes, 1, static_cast<size_t>(n), capture) != static_cast<size_t>(n))
        captureOk = false;
    };
  }
  feed.source = std::move(serial);
  // The open error has already been shown on stderr.
  bool opened = feed.source->Open(kModeSelfPaced, "") != 0;
  if (opened) {
    feed.source->Start();
    const uint64_t deadline =
        options.seconds > 0 ? clock.NowMs() + static_cast<uint64_t>(options.seconds * 1000) : 0;
    timers.Run(deadline, [] { return interrupted != 0; });
  }
  feed.Close();
  if (capture) {
    if (std::fclose(capture) != 0) captureOk = false;
    if (!captureOk) std::fprintf(stderr, "corvane-log: cannot write %s\n", options.record.c_str());
  }
  return opened && captureOk;
}

}  // namespace

int main(int argc, char** argv) {
  static char outputBuffer[1 << 20];
  std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
  LogOptions options;
  std::string usageError = ParseLogOptions(argc, argv, options);
  if (options.help) {
    std::fputs(kLogUsage, stdout);
    return 0;
  }
  if (!usageError.empty()) {
    std::fprintf(stderr, "corvane-log: %s\n%s", usageError.c_str(), kLogUsage);
    return 2;
  }

  std::unique_ptr<Profile> profile;
  if (options.profile.empty())
    profile = std::make_unique<MemoryProfile>();
  else
    profile = std::make_unique<IniProfile>(options.profile);
  const bool live = !options.port.empty();
  // Live lines should show as they are decoded.
  if (live) std::setvbuf(stdout, nullptr, _IOLBF, 0);
  SystemClock clock;
  ImmediateTimerLoop timers;
  RealTimeTimerLoop liveTimers(clock);
  ConsoleServices services;
  ProgramCore core(*profile, clock, live ? static_cast<TimerService&>(liveTimers) : timers,
                   services);
  services.SetState(&core.state);
  core.state.RxSoftwareGeneration = options.generation;
  // Opening the port would otherwise start the detection over.
  if (options.generation > 0) core.state.autoDetection = false;

  int flags[256];
  ChooseSelection(options, flags);
  bool opened = options.output.empty() ? core.log.OpenStream(stdout, options.header)
                                       : core.log.OpenPath(options.output, options.header);
  if (!opened) {
    std::fprintf(stderr, "corvane-log: cannot write %s\n", options.output.c_str());
    return 1;
  }
  core.log.SetSelection(flags);

  std::unique_ptr<StatisticsCollector> statistics;
  if (options.stats) {
    statistics = std::make_unique<StatisticsCollector>(core, options);
    if (!options.truth.empty() && !statistics->truthOpen()) return 1;
    services.onRecord = [&](const MessageRecord& record) { statistics->Take(record); };
  }

  CMeasuredFeed feed(core.context);
  bool allRead = true;
  if (live) {
    CatchInterrupts();
    if (statistics) statistics->Start();
    allRead = Live(core, liveTimers, clock, feed, options);
  }
  for (const std::string& file : options.files) {
    // Each capture is a start of its own for the time to first fix.
    if (statistics) statistics->Start();
    allRead = Replay(core, services, timers, feed, options, file) && allRead;
  }
  core.log.CloseHeadless(options.header);
  if (statistics) {
    std::fflush(stdout);
    statistics->Print(!options.truth.empty());
  }
  if (std::ferror(stdout)) return 1;
  return allRead ? 0 : 1;
}
