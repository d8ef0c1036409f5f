// corvane-log --port on a pseudo-terminal: a writer on the master side plays the
// receiver, and what the live run logs and records must be what a replay gives.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "log_child.h"
#include "platform/pseudo_terminal.h"
#include "protocol/demo_capture.h"
#include "protocol/outgoing_frame.h"
#include "protocol/receiver_message_encoder.h"
#include "temp_dir.h"

namespace {

const std::string kData = CORVANE_TEST_DATA;
// The exact bytes the program must write back to the port once it decodes the first navigation
// message from a receiver of unknown software; they are compared whole, never parsed.
const std::string kVersionPoll("\xA0\xA2\x00\x02\x84\x00\x00\x84\xB0\xB3", 10);

using Child = LogChild;

// Runs corvane-log on files to completion; returns its exit code and output.
int Replay(const std::vector<std::string>& args, std::string* out, const TempDir& dir) {
  Child child(args, dir.File("replay.out"), dir.File("replay.err"));
  // Wait gives -1 on timeout and -2 when a signal ended the child; a child still running is then
  // killed by the destructor.
  int code = child.Wait(30000);
  *out = TempDir::Read(dir.File("replay.out"));
  return code;
}

std::string DemoBytes() {
  std::vector<uint8_t> bytes = MakeDemoCapture();
  // As a std::string, the capture compares directly with the recording that TempDir::Read returns.
  return std::string(bytes.begin(), bytes.end());
}

TEST(LiveDecode, LiveLinesAndRecordingMatchTheReplay) {
  TempDir dir;
  PseudoTerminal pty;
  ASSERT_EQ(pty.Open(), "");
  const std::string capture = DemoBytes();
  const std::string recording = dir.File("live.bin");
  // The run ends by itself after four seconds, so no signal is sent and exit 0 is expected.
  Child child({"--all", "--port", pty.SlavePath(), "--seconds", "4", "--record", recording, "-o",
               dir.File("live.log")},
              dir.File("live.out"), dir.File("live.err"));
  ASSERT_TRUE(child.Started());
  // Odd-sized pieces, so frames arrive split across reads.
  std::thread writer([&] {
    // Pieces of 701 bytes, 20 ms apart: a capture of 1500 bytes goes as 701, 701 and then min(701,
    // 98) = 98.
    for (size_t at = 0; at < capture.size(); at += 701) {
      pty.Write(capture.data() + at, std::min<size_t>(701, capture.size() - at), 5000);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  // Joining first means every byte is already written when the wait starts.
  writer.join();
  ASSERT_EQ(child.Wait(20000), 0) << TempDir::Read(dir.File("live.err"));

  // The recording must hold exactly the bytes written, so no split read lost or doubled anything.
  EXPECT_EQ(TempDir::Read(recording), capture);
  const std::string live = TempDir::Read(dir.File("live.log"));
  EXPECT_EQ(live, TempDir::Read(kData + "/demo.log"));
  std::string replayed;
  // The replay writes its log to standard output, and that text must equal the live -o file.
  ASSERT_EQ(Replay({"--all", recording}, &replayed, dir), 0);
  EXPECT_EQ(replayed, live);
}

TEST(LiveDecode, SigtermEndsCleanlyWithTheClosingLine) {
  // Each signal gets its own directory, terminal and child, so one pass leaves nothing behind for
  // the next.
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    TempDir dir;
    PseudoTerminal pty;
    ASSERT_EQ(pty.Open(), "");
    Child child({"--header", "--port", pty.SlavePath(), "-o", dir.File("live.log")},
                dir.File("live.out"), dir.File("live.err"));
    ASSERT_TRUE(child.Started());
    // A receiver of unknown software: the first message brings the version poll,
    // which shows that the live run is decoding.
    NavigationSection nav{};
    nav.id = 2;
    nav.week = 1234;
    std::vector<uint8_t> frame = FrameBytes(EncodeNavigation(nav));
    ASSERT_TRUE(pty.Write(frame.data(), frame.size(), 5000));
    // Reading the poll back proves the child has decoded the frame; signalling before this could
    // end the run before any line was logged.
    ASSERT_EQ(pty.ReadExactly(kVersionPoll.size(), 10000), kVersionPoll);
    child.Signal(sig);
    ASSERT_EQ(child.Wait(5000), 0) << TempDir::Read(dir.File("live.err"));
    const std::string log = TempDir::Read(dir.File("live.log"));
    // rfind at position 0 returning 0 means the log starts with this header line.
    EXPECT_EQ(log.rfind("Corvane Demo Version 3.30a log file opened ", 0), 0u) << log.substr(0, 80);
    const size_t closing = log.rfind("\nLog file closed ");
    ASSERT_NE(closing, std::string::npos);
    // The log ends in a blank line after the closing line.
    EXPECT_EQ(log.compare(log.size() - 2, 2, "\n\n"), 0);
    // The navigation message with id 2 must appear as its own line in the log.
    EXPECT_NE(log.find("\n2,0,0,0,"), std::string::npos) << log;
  }
}

TEST(LiveDecode, SecondsEndASilentRun) {
  TempDir dir;
  PseudoTerminal pty;
  ASSERT_EQ(pty.Open(), "");
  // The clock starts before the child, so the measured time includes startup and must still be at
  // least the 0.5 s asked for.
  const auto start = std::chrono::steady_clock::now();
  Child child({"--port", pty.SlavePath(), "--baud", "38400", "--seconds", "0.5"},
              dir.File("live.out"), dir.File("live.err"));
  ASSERT_TRUE(child.Started());
  ASSERT_EQ(child.Wait(10000), 0) << TempDir::Read(dir.File("live.err"));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(500));
  EXPECT_EQ(TempDir::Read(dir.File("live.out")), "");
  // The rate given with --baud is read back from the slave side of the terminal.
  EXPECT_EQ(pty.SlaveSpeed(), 38400);
}

TEST(LiveDecode, PortAndOptionErrors) {
  TempDir dir;
  // The capture file is opened once the port is open.
  PseudoTerminal pty;
  ASSERT_EQ(pty.Open(), "");
  // Runtime failures exit 1 and option errors exit 2; only the start of stderr is checked.
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string stderrStart;
  } cases[] = {
      {{"--port", dir.File("COM9"), "--seconds", "1"},
       1,
       "corvane-log: Error.. Cannot create UART handle"},
      {{"--port", pty.SlavePath(), "--seconds", "1", "--record", dir.File("no/such/dir.bin")},
       1,
       "corvane-log: cannot write " + dir.File("no/such/dir.bin") + ": No such file or directory"},
      {{"--port", "ttyS0", kData + "/demo.bin"}, 2, "corvane-log: give either --port"},
      {{"--seconds", "2", kData + "/demo.bin"}, 2, "corvane-log: --baud, --seconds and --record"},
      {{"--port", "ttyS0", "--seconds", "soon"}, 2, "corvane-log: bad number of seconds"},
      {{"--port", "ttyS0", "--seconds", "-1"}, 2, "corvane-log: bad number of seconds"},
      {{"--port", "ttyS0", "--baud", "fast"}, 2, "corvane-log: bad baud rate"},
      {{"--port", "ttyS0", "--format", "csv"}, 2, "corvane-log: --format csv reads files only"},
  };
  for (const Case& c : cases) {
    // The first two arguments tell the failing case apart in the trace.
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    Child child(c.args, dir.File("out"), dir.File("err"));
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(10000), c.exitCode);
    EXPECT_EQ(TempDir::Read(dir.File("err")).rfind(c.stderrStart, 0), 0u)
        << TempDir::Read(dir.File("err"));
  }
}

}  // namespace
