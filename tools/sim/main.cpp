// corvane-sim: a simulated receiver on a pseudo-terminal.
#include <csignal>
#include <cstdio>
#include <string>

#include "sim_options.h"
#include "simulator.h"

namespace {

// Set by the handlers and read by Simulator::Run through pointers; sig_atomic_t keeps the
// handlers' writes well defined.
volatile std::sig_atomic_t gStop = 0;
volatile std::sig_atomic_t gBreak = 0;

void OnStop(int) {
  gStop = 1;
}
void OnBreak(int) {
  gBreak = 1;
}

void Install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: the signal must cut the main loop's wait short.
  action.sa_flags = 0;
  sigaction(signal, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  SimOptions options;
  const std::string error = ParseSimOptions(argc, argv, &options);
  // ParseSimOptions reports a help request as the text "help", which prints the usage and exits 0;
  // any other error exits 2.
  if (error == "help") {
    std::fputs(SimUsage(), stdout);
    return 0;
  }
  if (!error.empty()) {
    std::fprintf(stderr, "corvane-sim: %s\n\n%s", error.c_str(), SimUsage());
    return 2;
  }
  Install(SIGINT, OnStop);
  Install(SIGTERM, OnStop);
  Install(SIGUSR1, OnBreak);
  // Ignored, so a write to a peer that has gone away fails with an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  Simulator simulator(options);
  const std::string openError = simulator.Open();
  if (!openError.empty()) {
    std::fprintf(stderr, "corvane-sim: %s\n", openError.c_str());
    return 1;
  }
  if (!options.truthFile.empty()) {
    const std::string truthError = simulator.OpenTruth(options.truthFile);
    if (!truthError.empty()) {
      std::fprintf(stderr, "corvane-sim: cannot write %s: %s\n", options.truthFile.c_str(),
                   truthError.c_str());
      return 1;
    }
  }
  simulator.Run(&gStop, &gBreak);

  // The report is taken before the count and truth files are written and printed last, so a
  // failure with either file sets status 1 but the report still appears.
  const std::string report = simulator.Report();
  int status = 0;
  if (!options.countFile.empty() && !simulator.WriteCountFile(options.countFile)) {
    std::fprintf(stderr, "corvane-sim: cannot write %s\n", options.countFile.c_str());
    status = 1;
  }
  if (!options.truthFile.empty() && !simulator.CloseTruth()) {
    std::fprintf(stderr, "corvane-sim: cannot write %s\n", options.truthFile.c_str());
    status = 1;
  }
  std::fprintf(stderr, "corvane-sim: %s\n", report.c_str());
  return status;
}
