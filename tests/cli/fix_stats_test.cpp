// corvane-log --stats on captures, and end to end against the simulator's own truth:
// corvane-sim --truth writes where it really is, corvane-log records its output live
// and then pairs the recording with that file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "sim_child.h"
#include "temp_dir.h"

namespace {

const std::string kData = CORVANE_TEST_DATA;
const std::string kLog = std::string(CORVANE_BIN_DIR) + "/corvane-log";

int RunTool(const std::string& command, std::string* out) {
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buf[4096];
  size_t n;
  out->clear();
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out->append(buf, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The value of figure `name` in the summary, or "<missing>".
std::string Figure(const std::string& out, const std::string& name) {
  for (const std::string& line : Lines(out))
    if (line.rfind(name + ": ", 0) == 0) return line.substr(name.size() + 2);
  return "<missing>";
}

// Navigation lines of the demo capture's expected log.
int DemoNavigationLines() {
  int n = 0;
  for (const std::string& line : Lines(TempDir::Read(kData + "/demo.log")))
    if (line.rfind("2,", 0) == 0) ++n;
  return n;
}

TEST(FixStats, OneFigureALineAfterTheRun) {
  std::string out;
  ASSERT_EQ(RunTool(kLog + " --stats -o /dev/null " + kData + "/demo.bin", &out), 0) << out;
  const std::regex figure(R"(^[A-Za-z0-9 -]+: (n/a|-?[0-9]+(\.[0-9]+)?( (s|m|%|°))?)$)");
  for (const std::string& line : Lines(out)) EXPECT_TRUE(std::regex_match(line, figure)) << line;
  const int navigation = DemoNavigationLines();
  ASSERT_GT(navigation, 0);
  EXPECT_EQ(Figure(out, "Epochs"), std::to_string(navigation));
  EXPECT_EQ(Figure(out, "Starts with a fix"), "1");
  EXPECT_EQ(Figure(out, "CEP50"), "<missing>");  // no truth, no accuracy

  // Each capture is a start of its own.
  ASSERT_EQ(
      RunTool(kLog + " --stats -o /dev/null " + kData + "/demo.bin " + kData + "/demo.bin", &out),
      0);
  EXPECT_EQ(Figure(out, "Epochs"), std::to_string(2 * navigation));
  EXPECT_EQ(Figure(out, "Starts with a fix"), "2");
}

TEST(FixStats, OptionErrors) {
  std::string out;
  EXPECT_EQ(RunTool(kLog + " --truth x.pos " + kData + "/demo.bin", &out), 2);
  EXPECT_NE(out.find("corvane-log: --truth needs --stats"), std::string::npos) << out;
  EXPECT_EQ(RunTool(kLog + " --stats --truth /nonexistent/t.pos " + kData + "/demo.bin", &out), 1);
  EXPECT_NE(out.find("/nonexistent/t.pos"), std::string::npos) << out;
  TempDir dir;
  SimChild sim({"--seconds", "5", "--truth", dir.File("no/such/folder.pos")}, dir.File("notes"),
               10000);
  EXPECT_EQ(sim.Wait(), 1);
  EXPECT_NE(TempDir::Read(dir.File("notes")).find("cannot write " + dir.File("no/such/folder.pos")),
            std::string::npos);
}

TEST(FixStats, AccuracyAgainstTheSimulatorsTruth) {
  TempDir dir;
  const std::string truth = dir.File("truth.pos");
  const std::string capture = dir.File("capture.bin");
  SimChild sim({"--seconds", "30", "--truth", truth}, dir.File("notes"), 10000);
  ASSERT_FALSE(sim.path().empty());
  std::string out;
  ASSERT_EQ(
      RunTool(kLog + " --port " + sim.path() + " --seconds 5 --record " + capture + " -o /dev/null",
              &out),
      0)
      << out;
  sim.Stop();

  // The first line gives the base time the data source setup asks for.
  const std::string file = TempDir::Read(truth);
  std::smatch base;
  ASSERT_TRUE(std::regex_search(
      file, base, std::regex(R"(^; corvane-sim truth: TrueWeekNo=(\d+) TrueTOW=(\d+)\n)")))
      << file.substr(0, 80);
  const std::vector<std::string> lines = Lines(file);
  ASSERT_GE(lines.size(), 5u);
  const std::regex position(R"(^\d+(,-?\d+){6}$)");
  for (size_t i = 1; i < lines.size(); ++i)
    EXPECT_TRUE(std::regex_match(lines[i], position)) << lines[i];
  EXPECT_EQ(lines[1].substr(0, 2), "0,");
  const std::string profile = dir.Write(
      "p.ini", "[Data Sources]\nTrueWeekNo=" + base[1].str() + "\nTrueTOW=" + base[2].str() + "\n");

  ASSERT_EQ(RunTool(kLog + " --profile " + profile + " --stats --truth " + truth +
                        " -o /dev/null " + capture,
                    &out),
            0)
      << out;
  const std::string epochs = Figure(out, "Epochs");
  ASSERT_GE(std::atoi(epochs.c_str()), 3) << out;
  // Every fix found the truth of its second, and the simulator reports where it is.
  EXPECT_EQ(Figure(out, "Fixes paired with truth"), Figure(out, "3-D fixes")) << out;
  EXPECT_EQ(Figure(out, "CEP50"), "0.00 m");
  EXPECT_EQ(Figure(out, "2DRMS"), "0.00 m");
  EXPECT_EQ(Figure(out, "Vertical error max"), "0.00 m");

  // The same recording against a truth file five seconds late pairs every fix with the
  // position five seconds earlier: the errors are the simulator's motion, no longer zero.
  // (One second of motion can vanish in the truth's whole metres.)
  std::string shifted = lines[0] + "\n";
  for (size_t i = 1; i < lines.size(); ++i) {
    const size_t comma = lines[i].find(',');
    shifted +=
        std::to_string(std::stoi(lines[i].substr(0, comma)) + 5) + lines[i].substr(comma) + "\n";
  }
  const std::string late = dir.Write("late.pos", shifted);
  ASSERT_EQ(RunTool(kLog + " --profile " + profile + " --stats --truth " + late + " -o /dev/null " +
                        capture,
                    &out),
            0);
  EXPECT_NE(Figure(out, "Horizontal error max"), "0.00 m") << out;
}

}  // namespace
