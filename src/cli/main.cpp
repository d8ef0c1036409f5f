// corvane-log: the headless decoder. Replays captures through the same receive path
// and message log as the desktop program, as fast as the machine allows, or decodes a
// live receiver on a serial port in real time.
#include <poll.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include "cli/console_services.h"
#include "cli/immediate_timer_loop.h"
#include "cli/log_options.h"
#include "cli/output_file.h"
#include "cli/network_and_track_outputs.h"
#include "cli/real_time_timer_loop.h"
#include "document/fix_statistics.h"
#include "document/fix_summary.h"
#include "feeds/binary_file_source.h"
#include "feeds/link_notes.h"
#include "feeds/measured_feed.h"
#include "feeds/program_core.h"
#include "feeds/serial_source.h"
#include "feeds/text_file_source.h"
#include "feeds/true_feed.h"
#include "platform/clock.h"
#include "platform/ini_profile.h"
#include "platform/memory_profile.h"
#include "platform/serial_port.h"
#include "platform/serial_port_discovery.h"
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

// The log output, opened only once a source has opened, so that a run that cannot
// start leaves an existing file as it was.
struct LogOutput {
  ProgramCore& core;
  const LogOptions& options;
  const int* flags;
  OutputFile file;

  bool Start(bool live) {
    if (file.IsOpen()) return true;
    const std::string error = file.Open(options.output, true);
    if (!error.empty()) {
      std::fprintf(stderr, "corvane-log: %s\n", error.c_str());
      return false;
    }
    // Live lines should show as they are decoded.
    if (live && options.output.empty()) std::setvbuf(file.stream(), nullptr, _IOLBF, 0);
    core.log.OpenStream(file.stream(), options.header);
    core.log.SetSelection(flags);
    return true;
  }
};

// Replays one file through the measured feed; false when it could not be read whole
// or the output could not be opened.
bool Replay(ProgramCore& core, ConsoleServices& services, ImmediateTimerLoop& timers,
            CMeasuredFeed& feed, LogOutput& output, const std::string& file) {
  std::string path = file == "-" ? "/dev/stdin" : file;
  int errorsBefore = services.errors;
  services.sourceEnded = false;
  if (output.options.format == LogOptions::Format::kCsv)
    feed.source = std::make_unique<CTextFileSource>(&feed, core.context, path);
  else
    feed.source = std::make_unique<CBinaryFileSource>(&feed, core.context, path);
  if (!feed.source->Open(kModeSelfPaced, "")) {
    feed.source.reset();
    return false;
  }
  if (!output.Start(false)) {
    feed.Close();
    return false;
  }
  feed.source->Start();
  timers.Run(services.sourceEnded);
  feed.Close();
  return services.errors == errorsBefore;
}

// Fix statistics over the records of the run, paired with a truth file when one is
// given. Only navigation records ask for truth: the figures are taken over fixes.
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
    if (truth && truth->type == 1 && ClassifyFix(n.Mode1) != FixClass::kNoFix)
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
// the port, the capture or the output could not be opened or the capture not written.
bool Live(ProgramCore& core, RealTimeTimerLoop& timers, const Clock& clock, CMeasuredFeed& feed,
          LogOutput& output) {
  const LogOptions& options = output.options;
  OutputFile capture;
  auto serial = std::make_unique<CSerialSource>(&feed, core.context, options.port, options.baud,
                                                core.serialReceiver);
  CSerialSource* port = serial.get();
  feed.source = std::move(serial);
  // The open error has already been shown on stderr.
  bool ok = feed.source->Open(kModeSelfPaced, "") != 0;
  if (ok && !options.record.empty()) {
    const std::string error = capture.Open(options.record, false);
    if (!error.empty()) std::fprintf(stderr, "corvane-log: %s\n", error.c_str());
    ok = error.empty();
    // A failed capture is said when it happens (OutputFile); decoding goes on.
    if (ok) {
      port->onRawBytes = [&capture](const uint8_t* bytes, int n) {
        if (!capture.Failed()) std::fwrite(bytes, 1, static_cast<size_t>(n), capture.stream());
      };
    }
  }
  if (ok) ok = output.Start(true);
  if (ok) {
    feed.source->Start();
    const uint64_t deadline =
        options.seconds > 0 ? clock.NowMs() + static_cast<uint64_t>(options.seconds * 1000) : 0;
    // A silent port, an unplugged adapter and its return are said on stderr.
    LinkNotes notes(ResolvePortName(options.port), options.baud, clock.NowMs());
    // Each pass of the loop is at most a fraction of a second apart: lines and capture
    // reach the system within a second even if the program is killed.
    timers.Run(deadline, [&] {
      const uint64_t now = clock.NowMs();
      output.file.FlushIfDue(now);
      capture.FlushIfDue(now);
      for (const std::string& note : notes.Check(feed.link, now))
        std::fprintf(stderr, "corvane-log: %s\n", note.c_str());
      return interrupted != 0;
    });
  }
  feed.Close();
  if (port && feed.source.get() == port) port->onRawBytes = nullptr;
  return capture.Close() && ok;
}

}  // namespace

int main(int argc, char** argv) {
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

  if (options.listPorts) {
    for (const SerialPortInfo& port : ListSerialPorts(options.root))
      std::printf("%s\n", SerialPortDescription(port).c_str());
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }

  std::unique_ptr<Profile> profile;
  if (options.profile.empty())
    profile = std::make_unique<MemoryProfile>();
  else {
    auto ini = std::make_unique<IniProfile>(options.profile);
    ini->SetReport([](const std::string& text) {
      std::fprintf(stderr, "corvane-log: %s\n", text.c_str());
    });
    profile = std::move(ini);
  }
  const bool live = !options.port.empty();
  SystemClock clock;
  ImmediateTimerLoop timers;
  // A live loop with network clients waits on their sockets instead of idling.
  NetworkAndTrackOutputs* network = nullptr;
  RealTimeTimerLoop liveTimers(clock, [&network](int ms) {
    if (network && network->ServerRunning())
      network->Serve(ms);
    else
      poll(nullptr, 0, ms);
  });
  ConsoleServices services;
  ProgramCore core(*profile, clock, live ? static_cast<TimerService&>(liveTimers) : timers,
                   services);
  services.SetState(&core.state);
  core.state.RxSoftwareGeneration = options.generation;
  // Opening the port would otherwise start the detection over.
  if (options.generation > 0) core.state.autoDetection = false;

  int flags[256];
  ChooseSelection(options, flags);
  LogOutput output{core, options, flags, {}};

  std::unique_ptr<StatisticsCollector> statistics;
  if (options.stats) {
    statistics = std::make_unique<StatisticsCollector>(core, options);
    if (!options.truth.empty() && !statistics->truthOpen()) return 1;
    services.onRecord = [&](const MessageRecord& record) { statistics->Take(record); };
  }

  NetworkAndTrackOutputs outputs(core.recordTaps);
  outputs.recordTrack = !options.gpx.empty() || !options.kml.empty() || !options.csv.empty();
  outputs.stop = [] { return interrupted != 0; };
  network = &outputs;
  if (!options.nmeaTcp.empty()) {
    CatchInterrupts();
    const std::string error = outputs.StartServer(options.nmeaTcp);
    if (!error.empty()) {
      std::fprintf(stderr, "corvane-log: cannot serve NMEA sentences: %s\n", error.c_str());
      return 1;
    }
    std::fprintf(stderr, "corvane-log: NMEA sentences on %s\n", outputs.ListenText().c_str());
    if (options.nmeaTcpWait > 0) {
      std::fprintf(stderr, "corvane-log: waiting for %d NMEA client%s\n", options.nmeaTcpWait,
                   options.nmeaTcpWait == 1 ? "" : "s");
      if (!outputs.WaitForClients(static_cast<size_t>(options.nmeaTcpWait))) {
        core.log.CloseHeadless(options.header);
        return 1;
      }
    }
  }

  CMeasuredFeed feed(core.context);
  bool allRead = true;
  if (live) {
    CatchInterrupts();
    if (statistics) statistics->Start();
    allRead = Live(core, liveTimers, clock, feed, output);
  }
  for (const std::string& file : options.files) {
    // Each capture is a start of its own for the time to first fix.
    if (statistics) statistics->Start();
    allRead = Replay(core, services, timers, feed, output, file) && allRead;
  }
  // What the clients have not taken yet still goes out to those that read.
  outputs.Finish();
  // Sentences dropped for a client that did not keep up are by design, not a failure.
  outputs.ReportDrops();
  outputs.server().Stop();
  if (!outputs.WriteTracks(options.gpx, options.kml, options.csv)) allRead = false;
  core.log.CloseHeadless(options.header);
  const bool written = output.file.Close();
  bool summaryWritten = true;
  if (statistics) {
    statistics->Print(!options.truth.empty());
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::fprintf(stderr, "corvane-log: cannot write standard output: %s\n", std::strerror(errno));
      summaryWritten = false;
    }
  }
  return allRead && written && summaryWritten ? 0 : 1;
}
