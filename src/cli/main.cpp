// corvane-log: the headless decoder. Replays captures through the same receive path
// and message log as the desktop program, as fast as the machine allows, or decodes a
// live receiver on a serial port in real time.
#include <poll.h>

#include <csignal>
#include <cstdio>
#include <memory>

#include "cli/console_services.h"
#include "cli/immediate_timer_loop.h"
#include "cli/log_options.h"
#include "cli/network_and_track_outputs.h"
#include "cli/real_time_timer_loop.h"
#include "feeds/binary_file_source.h"
#include "feeds/measured_feed.h"
#include "feeds/program_core.h"
#include "feeds/serial_source.h"
#include "feeds/text_file_source.h"
#include "platform/clock.h"
#include "platform/ini_profile.h"
#include "platform/memory_profile.h"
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

  if (options.listPorts) {
    for (const SerialPortInfo& port : ListSerialPorts(options.root))
      std::printf("%s\n", SerialPortDescription(port).c_str());
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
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
  bool opened = options.output.empty() ? core.log.OpenStream(stdout, options.header)
                                       : core.log.OpenPath(options.output, options.header);
  if (!opened) {
    std::fprintf(stderr, "corvane-log: cannot write %s\n", options.output.c_str());
    return 1;
  }
  core.log.SetSelection(flags);

  NetworkAndTrackOutputs outputs(core.recordTaps);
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
    if (!live) {
      outputs.PaceToClients(true);
      std::fprintf(stderr, "corvane-log: waiting for a client\n");
      if (!outputs.WaitForClient()) {
        core.log.CloseHeadless(options.header);
        return 1;
      }
    }
  }

  CMeasuredFeed feed(core.context);
  bool allRead = true;
  if (live) {
    CatchInterrupts();
    allRead = Live(core, liveTimers, clock, feed, options);
  }
  for (const std::string& file : options.files)
    allRead = Replay(core, services, timers, feed, options, file) && allRead;
  // What the clients have not taken yet still goes out before they are closed.
  outputs.Drain();
  outputs.server().Stop();
  if (!outputs.WriteTracks(options.gpx, options.kml, options.csv)) allRead = false;
  core.log.CloseHeadless(options.header);
  if (std::ferror(stdout)) return 1;
  return allRead ? 0 : 1;
}
