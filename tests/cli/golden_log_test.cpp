// The bundled demo capture, replayed by corvane-log, must give the expected log line
// for line. Run with CORVANE_REGENERATE=1 to rewrite both files after a deliberate
// change, then read the diff.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <fstream>
#include <string>

#include "protocol/demo_capture.h"
#include "temp_dir.h"

namespace {

// Both paths come from preprocessor macros, so the tests read the bundled data files and run the
// built corvane-log.
const std::string kData = CORVANE_TEST_DATA;
const std::string kLog = std::string(CORVANE_BIN_DIR) + "/corvane-log";

// Runs a shell command; returns its exit code and fills `out` with its stdout.
int RunCommand(const std::string& command, std::string* out = nullptr) {
  // Only stdout reaches the pipe; stderr goes to the test's own stderr unless the command
  // redirects it.
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
  // pclose gives a wait status, so a tool killed by a signal maps to -1, apart from its own exit
  // codes 0, 1 and 2.
  int status = pclose(pipe);
  // The whole output is read even when `out` is null, so the tool never blocks on a full pipe.
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Only the variable's presence counts, so CORVANE_REGENERATE=0 also regenerates.
bool Regenerating() { return std::getenv("CORVANE_REGENERATE") != nullptr; }

TEST(GoldenLog, DemoCaptureIsWhatTheGeneratorMakes) {
  std::vector<uint8_t> bytes = MakeDemoCapture();
  std::string generated(bytes.begin(), bytes.end());
  // The file is written before the comparison, so a regenerating run passes by reading back what
  // it just wrote.
  if (Regenerating()) std::ofstream(kData + "/demo.bin", std::ios::binary) << generated;
  EXPECT_EQ(TempDir::Read(kData + "/demo.bin"), generated);
}

TEST(GoldenLog, DemoCaptureGivesTheExpectedLog) {
  std::string out;
  ASSERT_EQ(RunCommand(kLog + " --all " + kData + "/demo.bin", &out), 0);
  // As above: the regenerated log is read back at once, so the comparison always holds in that
  // run.
  if (Regenerating()) std::ofstream(kData + "/demo.log", std::ios::binary) << out;
  EXPECT_EQ(out, TempDir::Read(kData + "/demo.log"));
}

TEST(GoldenLog, StdinAndOutputFileGiveTheSameLines) {
  TempDir dir;
  std::string expected = TempDir::Read(kData + "/demo.log");
  // "-" makes the tool read stdin, which the shell fills from the capture.
  ASSERT_EQ(RunCommand(kLog + " --all -o " + dir.File("out.gps") + " - < " + kData + "/demo.bin"), 0);
  EXPECT_EQ(TempDir::Read(dir.File("out.gps")), expected);
}

TEST(GoldenLog, HeaderAddsOpeningAndClosingLines) {
  std::string out;
  ASSERT_EQ(RunCommand(kLog + " --header " + kData + "/demo.bin", &out), 0);
  // An rfind at position 0 checks that the output starts with the header text.
  EXPECT_EQ(out.rfind("Corvane Demo Version 3.30a log file opened ", 0), 0u) << out.substr(0, 80);
  EXPECT_NE(out.find("\nLog file closed "), std::string::npos);
}

TEST(GoldenLog, SelectionOptionsChooseTheLines) {
  struct Case {
    const char* options;
    const char* mustStartWith;  // every line
  } cases[] = {
      {"", "2,"},
      {"-m 7", "Week:"},
      {"--messages 11-12", "Ack: "},
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_EQ(RunCommand(kLog + " " + c.options + " " + kData + "/demo.bin", &out), 0) << c.options;
    ASSERT_FALSE(out.empty()) << c.options;
    size_t lines = 0;
    // Each pass counts one line; `at` moves to the character after the next newline.
    for (size_t at = 0; at < out.size(); at = out.find('\n', at) + 1, ++lines) {
      // Free text lines of the receive path are written whatever the selection.
      if (out.compare(at, 6, "Comm: ") == 0) continue;
      // This case lets a line start with either "Ack: " or "Nak: ".
      if (std::string(c.mustStartWith) == "Ack: ")
        EXPECT_TRUE(out.compare(at, 5, "Ack: ") == 0 || out.compare(at, 5, "Nak: ") == 0);
      else
        EXPECT_EQ(out.compare(at, std::strlen(c.mustStartWith), c.mustStartWith), 0) << c.options;
    }
    // The count includes skipped Comm lines, because continue still runs the loop's step.
    EXPECT_GT(lines, 0u);
  }
}

TEST(GoldenLog, UsageErrorsAndUnreadableFiles) {
  struct Case {
    const char* args;
    int exitCode;
  } cases[] = {
      {"", 2},
      {"--bogus x", 2},
      {"--format xml x", 2},
      {"--messages 300 x", 2},
      {"--generation 3 x", 2},
      {"/nonexistent/capture.bin", 1},
      {"--help", 0},
  };
  // Both streams are discarded, so only the exit code is checked: 2 for usage errors, 1 for an
  // unreadable file, 0 for help.
  for (const Case& c : cases)
    EXPECT_EQ(RunCommand(kLog + " " + c.args + " 2>/dev/null >/dev/null"), c.exitCode) << c.args;
}

TEST(GoldenLog, BadCsvLineEndsWithAnError) {
  TempDir dir;
  // Two records with an empty line between them; only the one starting with 1 matches -m 1.
  std::string path = dir.Write("bad.csv", "0,1,2,3,4,5,6\n\n1,1,2,3,4,5,6\n");
  std::string out;
  // The selected record is still printed, with its fields reformatted to the full CSV layout, yet
  // the exit code is 1.
  EXPECT_EQ(RunCommand(kLog + " --format csv -m 1 " + path + " 2>/dev/null", &out), 1);
  EXPECT_EQ(out, "1,1,2,3,4.000,5.000,6.000,0,0.0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n");
}

}  // namespace
