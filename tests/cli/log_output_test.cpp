// corvane-log when its files fail: a full disk, a file that cannot be read, a run that
// cannot start, a crash. Every failure is said with the file and the reason, a run that
// lost output does not exit 0, and what was already on disk is not destroyed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "log_child.h"
#include "platform/pseudo_terminal.h"
#include "sim_child.h"
#include "temp_dir.h"

namespace {

const std::string kData = CORVANE_TEST_DATA;

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

Outcome RunLog(const std::vector<std::string>& args, const TempDir& dir,
           const std::function<void()>& beforeExec = {}) {
  LogChild child(args, dir.File("run.out"), dir.File("run.err"), beforeExec);
  const int code = child.Wait(60000);
  return {code, TempDir::Read(dir.File("run.out")), TempDir::Read(dir.File("run.err"))};
}

// The file may hold at most this many bytes, as on a disk that fills up.
std::function<void()> FileSizeLimit(rlim_t bytes) {
  return [bytes] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
}

TEST(LogOutput, AFullOutputIsSaidAndTheFileEndsAtAWholeLine) {
  TempDir dir;
  const std::string full = TempDir::Read(kData + "/demo.log");
  ASSERT_GT(full.size(), 4000u);
  const std::string log = dir.File("out.log");
  struct Case {
    std::vector<std::string> args;
    std::function<void()> limit;
    std::string message;
    std::string file;  // whose content must be whole lines of the full log
  } cases[] = {
      {{"--all", "-o", log, kData + "/demo.bin"}, FileSizeLimit(3000),
       "corvane-log: cannot write " + log + ": File too large\n", log},
      {{"--all", "-o", "/dev/full", kData + "/demo.bin"}, {},
       "corvane-log: cannot write /dev/full: No space left on device\n", ""},
      {{"--all", kData + "/demo.bin"}, FileSizeLimit(3000),
       "corvane-log: cannot write standard output: File too large\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[c.args.size() - 2]);
    Outcome run = RunLog(c.args, dir, c.limit);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, c.message);
    if (c.file.empty()) continue;
    const std::string written = TempDir::Read(c.file);
    ASSERT_FALSE(written.empty());
    EXPECT_LE(written.size(), 3000u);
    EXPECT_EQ(written.back(), '\n');
    EXPECT_EQ(full.compare(0, written.size(), written), 0);
  }
  // Standard output to /dev/full, as a shell redirection gives it.
  LogChild child({"--all", kData + "/demo.bin"}, "/dev/full", dir.File("run.err"));
  EXPECT_EQ(child.Wait(60000), 1);
  EXPECT_EQ(TempDir::Read(dir.File("run.err")),
            "corvane-log: cannot write standard output: No space left on device\n");
}

// Only a regular file is locked against a second writer: a device such as /dev/null is
// everybody's, and another program's lock on it does not stop the run.
TEST(LogOutput, ADeviceLockedByAnotherProgramIsStillWritten) {
  TempDir dir;
  const int fd = ::open("/dev/null", O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  Outcome run = RunLog({"--all", "-o", "/dev/null", kData + "/demo.bin"}, dir);
  ::close(fd);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "");
}

TEST(LogOutput, ARunThatCannotStartLeavesTheOutputFileAlone) {
  TempDir dir;
  PseudoTerminal pty;
  ASSERT_EQ(pty.Open(), "");
  const std::string previous = dir.Write("prev.log", "yesterday's lines\n");
  struct Case {
    std::vector<std::string> args;
    const char* stderrStart;
  } cases[] = {
      {{"-o", previous, dir.File("missing.bin")}, "corvane-log: Source file could not be opened"},
      {{"-o", previous, "--format", "csv", dir.File("missing.csv")},
       "corvane-log: Source file could not be opened"},
      {{"-o", previous, "--port", dir.File("ttyGone"), "--seconds", "1"},
       "corvane-log: Error.. Cannot create UART handle"},
      {{"-o", previous, "--port", pty.SlavePath(), "--seconds", "1", "--record",
        dir.File("no/such/dir.bin")},
       "corvane-log: cannot write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[2]);
    Outcome run = RunLog(c.args, dir);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err.rfind(c.stderrStart, 0), 0u) << run.err;
    EXPECT_EQ(TempDir::Read(previous), "yesterday's lines\n");
  }
}

TEST(LogOutput, InputThatCannotBeReadIsSaid) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{dir.path()}, "Source file could not be read: " + dir.path() + "\nIs a directory"},
      {{"--format", "csv", dir.path()},
       "Source file could not be read: " + dir.path() + "\nIs a directory"},
      // Reading the start of its own memory fails with EIO.
      {{"/proc/self/mem"}, "Source file could not be read: /proc/self/mem\nInput/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back() + " " + c.args.front());
    Outcome run = RunLog(c.args, dir);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err.rfind("corvane-log: " + c.message + "\n", 0), 0u) << run.err;
  }
}

size_t CountLines(const std::string& text, const std::string& start) {
  size_t n = 0;
  for (size_t at = 0; (at = text.find("\n" + start, at)) != std::string::npos; ++at) ++n;
  return n;
}

// A live run killed outright has handed its lines to the system as it went.
TEST(LogOutput, LinesOfAKilledLiveRunAreOnDisk) {
  TempDir dir;
  SimChild sim({"--seconds", "120"}, dir.File("sim.txt"), 10000);
  ASSERT_FALSE(sim.path().empty());
  const std::string log = dir.File("live.log");
  const std::string capture = dir.File("live.bin");
  LogChild child({"--header", "--port", sim.path(), "-o", log, "--record", capture},
                 dir.File("run.out"), dir.File("run.err"));
  ASSERT_TRUE(child.Started());
  // Three navigation lines on disk while it runs: a second apart, so none of them is
  // held back for long.
  EXPECT_TRUE(WaitFor([&] { return CountLines(TempDir::Read(log), "2,") >= 3; }, 60000))
      << TempDir::Read(log) << TempDir::Read(dir.File("run.err"));
  child.Signal(SIGKILL);
  EXPECT_EQ(child.Wait(30000), -2);
  const std::string written = TempDir::Read(log);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.back(), '\n');
  EXPECT_EQ(written.find("Log file closed"), std::string::npos);
  EXPECT_GT(TempDir::Read(capture).size(), 100u);
}

// A capture that cannot be written is said while the run goes on decoding.
TEST(LogOutput, AFullRecordingIsSaidAtOnceAndDecodingGoesOn) {
  TempDir dir;
  SimChild sim({"--seconds", "120"}, dir.File("sim.txt"), 10000);
  ASSERT_FALSE(sim.path().empty());
  const std::string log = dir.File("live.log");
  LogChild child({"--port", sim.path(), "-o", log, "--record", "/dev/full"}, dir.File("run.out"),
                 dir.File("run.err"));
  ASSERT_TRUE(child.Started());
  const std::string message = "corvane-log: cannot write /dev/full: No space left on device\n";
  EXPECT_TRUE(WaitFor([&] { return TempDir::Read(dir.File("run.err")) == message; }, 60000))
      << TempDir::Read(dir.File("run.err"));
  const size_t before = CountLines(TempDir::Read(log), "2,");
  EXPECT_TRUE(WaitFor([&] { return CountLines(TempDir::Read(log), "2,") > before + 1; }, 60000));
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(30000), 1);
  EXPECT_EQ(TempDir::Read(dir.File("run.err")), message);
}

}  // namespace
