// corvane-log: the headless decoder. Replays captures through the same receive path
// and message log as the desktop program, as fast as the machine allows.
#include <cstdio>
#include <memory>

#include "cli/console_services.h"
#include "cli/immediate_timer_loop.h"
#include "cli/log_options.h"
#include "feeds/binary_file_source.h"
#include "feeds/measured_feed.h"
#include "feeds/program_core.h"
#include "feeds/text_file_source.h"
#include "platform/ini_profile.h"
#include "platform/memory_profile.h"
#include "platform/clock.h"
#include "protocol/message_catalogue.h"

namespace {

void ChooseSelection(const LogOptions& options, int* flags) {
  for (int id = 0; id < 256; ++id) {
    switch (options.selection) {
      case LogOptions::Selection::kDefault: flags[id] = id == 2; break;
      case LogOptions::Selection::kDeveloper:
        flags[id] = id == 2 || id == 4 || id == 5 || id == 255;
        break;
      case LogOptions::Selection::kAll: flags[id] = id != 0 && LogMessageNames[id] != nullptr; break;
      case LogOptions::Selection::kList: flags[id] = options.selected[id]; break;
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
  SystemClock clock;
  ImmediateTimerLoop timers;
  ConsoleServices services;
  ProgramCore core(*profile, clock, timers, services);
  services.SetState(&core.state);
  core.state.RxSoftwareGeneration = options.generation;

  int flags[256];
  ChooseSelection(options, flags);
  bool opened = options.output.empty() ? core.log.OpenStream(stdout, options.header)
                                       : core.log.OpenPath(options.output, options.header);
  if (!opened) {
    std::fprintf(stderr, "corvane-log: cannot write %s\n", options.output.c_str());
    return 1;
  }
  core.log.SetSelection(flags);

  CMeasuredFeed feed(core.context);
  bool allRead = true;
  for (const std::string& file : options.files)
    allRead = Replay(core, services, timers, feed, options, file) && allRead;
  core.log.CloseHeadless(options.header);
  if (std::ferror(stdout)) return 1;
  return allRead ? 0 : 1;
}
