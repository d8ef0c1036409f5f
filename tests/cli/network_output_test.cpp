// corvane-log's outputs beside the log: NMEA sentences over TCP while a capture is
// replayed (read back by a test client and by gpsbabel), track files, and the list of
// serial ports.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>

#include "gpsbabel_reader.h"
#include "protocol/synthetic_capture.h"
#include "tcp_test_client.h"
#include "temp_dir.h"

namespace {

const std::string kData = CORVANE_TEST_DATA;
const std::string kLog = std::string(CORVANE_BIN_DIR) + "/corvane-log";
constexpr int kRounds = 600;
constexpr int kRoundMs = 50;

// corvane-log as a child process with its output and errors in files.
class LogChild {
 public:
  LogChild(const std::vector<std::string>& args, const TempDir& dir)
      : out_(dir.File("child.out")), err_(dir.File("child.err")) {
    pid_ = fork();
    if (pid_ == 0) {
      if (!freopen(out_.c_str(), "w", stdout) || !freopen(err_.c_str(), "w", stderr)) _exit(126);
      std::vector<char*> argv{const_cast<char*>(kLog.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(kLog.c_str(), argv.data());
      _exit(127);
    }
  }
  ~LogChild() {
    if (pid_ > 0 && !done_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The exit code, or -1 when it did not end within the rounds (it is then killed).
  int Wait() {
    int status = 0;
    for (int round = 0; round < kRounds; ++round) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        done_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
      }
      poll(nullptr, 0, kRoundMs);
    }
    return -1;
  }
  std::string Out() const { return TempDir::Read(out_); }
  std::string Err() const { return TempDir::Read(err_); }

 private:
  std::string out_, err_;
  pid_t pid_ = -1;
  bool done_ = false;
};

int RunLog(const std::vector<std::string>& args, const TempDir& dir, std::string* out,
           std::string* err) {
  LogChild child(args, dir);
  const int code = child.Wait();
  if (out) *out = child.Out();
  if (err) *err = child.Err();
  return code;
}

uint16_t FreePort() {
  NmeaTcpServer probe;
  return probe.Start("127.0.0.1", 0).empty() ? probe.Port() : 0;
}

std::vector<std::string> Lines(const std::string& text, const char* end) {
  std::vector<std::string> lines;
  size_t start = 0;
  const size_t step = std::strlen(end);
  for (size_t at; (at = text.find(end, start)) != std::string::npos; start = at + step)
    lines.push_back(text.substr(start, at - start));
  return lines;
}

bool ChecksumOk(const std::string& line) {
  const size_t star = line.rfind('*');
  if (line.empty() || line[0] != '$' || star == std::string::npos || star + 3 != line.size())
    return false;
  unsigned sum = 0;
  for (size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
  return std::strtoul(line.c_str() + star + 1, nullptr, 16) == sum;
}

// Connects once the program listens; every round is bounded.
std::unique_ptr<NmeaTestClient> Connect(uint16_t port) {
  for (int round = 0; round < kRounds; ++round) {
    auto client = std::make_unique<NmeaTestClient>(port);
    if (client->connected()) return client;
    poll(nullptr, 0, kRoundMs);
  }
  return nullptr;
}

TEST(CorvaneLogNetwork, AReplayedCaptureReachesATcpClientSentenceForSentence) {
  TempDir dir;
  const uint16_t port = FreePort();
  ASSERT_NE(port, 0);
  const std::string csv = dir.File("track.csv");
  LogChild child({"--nmea-tcp", "127.0.0.1:" + std::to_string(port), "--nmea-tcp-wait", "1",
                  "--csv", csv, "-o", dir.File("log.txt"), kData + "/demo.bin"},
                 dir);
  std::unique_ptr<NmeaTestClient> client = Connect(port);
  ASSERT_TRUE(client) << child.Err();
  // The program closes the connection at the end of the capture.
  bool closed = false;
  for (int round = 0; round < kRounds && !closed; ++round) closed = !client->Read(kRoundMs);
  ASSERT_TRUE(closed);
  ASSERT_EQ(child.Wait(), 0) << child.Err();

  const std::vector<std::string> sentences = Lines(client->received, "\r\n");
  ASSERT_FALSE(sentences.empty());
  size_t gga = 0;
  for (const std::string& s : sentences) {
    EXPECT_TRUE(ChecksumOk(s)) << s;
    gga += s.rfind("$GPGGA,", 0) == 0 ? 1 : 0;
  }
  EXPECT_GT(gga, 0u);

  // The program's own latitude and longitude of each fix, from its track file.
  std::vector<BabelPoint> own;
  for (const std::string& row : Lines(TempDir::Read(csv), "\r\n")) {
    std::vector<std::string> fields;
    std::stringstream split(row);
    for (std::string f; std::getline(split, f, ',');) fields.push_back(f);
    if (fields.size() < 3 || fields[0].find("UTC") != std::string::npos) continue;
    own.push_back(
        {std::strtod(fields[1].c_str(), nullptr), std::strtod(fields[2].c_str(), nullptr)});
  }
  ASSERT_FALSE(own.empty());

  if (!GpsbabelInstalled()) GTEST_SKIP() << "gpsbabel is not installed";
  const std::string stream = dir.Write("stream.nmea", client->received);
  const BabelResult babel = ReadWithGpsbabel("nmea", stream);
  ASSERT_TRUE(babel.ran) << babel.errors;
  ASSERT_EQ(babel.points.size(), own.size()) << babel.errors;
  // Five decimals of a minute: half of 1e-5 / 60 of a degree, with room for the CSV's
  // own rounding.
  constexpr double kPrecision = 0.5e-5 / 60 + 1e-7;
  for (size_t i = 0; i < own.size(); ++i) {
    EXPECT_NEAR(babel.points[i].latitude, own[i].latitude, kPrecision) << i;
    EXPECT_NEAR(babel.points[i].longitude, own[i].longitude, kPrecision) << i;
  }
}

// A replay never waits on its clients: not for one to connect, and not for one that
// connects and never reads. That client's queue and socket buffers fill, the rest of
// its sentences are dropped and counted, and the log is the same as without clients.
TEST(CorvaneLogNetwork, AClientThatNeverReadsDoesNotStallAReplay) {
  TempDir dir;
  std::string err;
  EXPECT_EQ(RunLog({"--nmea-tcp", "127.0.0.1:0", "--all", "-o", dir.File("alone.txt"),
                    kData + "/demo.bin"},
                   dir, nullptr, &err),
            0)
      << err;
  EXPECT_TRUE(TempDir::Read(dir.File("alone.txt")) == TempDir::Read(kData + "/demo.log"));
  EXPECT_EQ(err.find("dropped"), std::string::npos) << err;

  // Megabytes of sentences, more than the socket buffers take, against a client whose
  // receive buffer holds a few kilobytes.
  const std::vector<uint8_t> bytes = MakeMixedCapture(8 << 20, 7);
  const std::string capture = dir.Write("big.bin", std::string(bytes.begin(), bytes.end()));
  ASSERT_EQ(RunLog({"-o", dir.File("expected.txt"), capture}, dir, nullptr, &err), 0) << err;
  const uint16_t port = FreePort();
  ASSERT_NE(port, 0);
  LogChild child({"--nmea-tcp", "127.0.0.1:" + std::to_string(port), "--nmea-tcp-wait", "1", "-o",
                  dir.File("log.txt"), capture},
                 dir);
  std::unique_ptr<NmeaTestClient> stalled;
  for (int round = 0; round < kRounds && !stalled; ++round) {
    stalled = std::make_unique<NmeaTestClient>(port, 4096);
    if (!stalled->connected()) {
      stalled.reset();
      poll(nullptr, 0, kRoundMs);
    }
  }
  ASSERT_TRUE(stalled) << child.Err();
  ASSERT_EQ(child.Wait(), 0) << child.Err();
  EXPECT_TRUE(TempDir::Read(dir.File("log.txt")) == TempDir::Read(dir.File("expected.txt")));

  const std::string notes = child.Err();
  const std::regex perClient(
      "corvane-log: NMEA client 127\\.0\\.0\\.1:" + std::to_string(stalled->LocalPort()) +
      ": ([0-9]+) sentences dropped\n");
  const std::regex total(
      "corvane-log: ([0-9]+) NMEA sentences dropped for network clients that did not keep up\n");
  std::smatch one, all;
  ASSERT_TRUE(std::regex_search(notes, one, perClient)) << notes;
  ASSERT_TRUE(std::regex_search(notes, all, total)) << notes;
  EXPECT_GT(std::stoull(one[1].str()), 0u);
  EXPECT_EQ(one[1].str(), all[1].str());
}

TEST(CorvaneLogNetwork, TrackFilesAreWrittenBesideTheLogAndFailuresNamed) {
  TempDir dir;
  const std::string gpx = dir.File("t.gpx"), kml = dir.File("t.kml"), csv = dir.File("t.csv");
  std::string err;
  ASSERT_EQ(RunLog({"--gpx", gpx, "--kml", kml, "--csv", csv, "-o", dir.File("log.txt"),
                    kData + "/demo.bin"},
                   dir, nullptr, &err),
            0)
      << err;
  EXPECT_NE(TempDir::Read(gpx).find("<trkpt"), std::string::npos);
  EXPECT_NE(TempDir::Read(kml).find("<coordinates>"), std::string::npos);
  EXPECT_NE(TempDir::Read(csv).find("\r\n"), std::string::npos);

  // One file that cannot be written: named with its reason, the others still written,
  // and the exit code says so.
  const std::string bad = dir.File("missing/t.kml");
  const std::string again = dir.File("again.gpx");
  ASSERT_EQ(RunLog({"--kml", bad, "--gpx", again, "-o", dir.File("log2.txt"), kData + "/demo.bin"},
                   dir, nullptr, &err),
            1);
  EXPECT_NE(err.find(bad), std::string::npos) << err;
  EXPECT_NE(err.find("No such file"), std::string::npos) << err;
  EXPECT_NE(TempDir::Read(again).find("<trkpt"), std::string::npos);
}

TEST(CorvaneLogNetwork, UnusableOptionValuesAreRefused) {
  TempDir dir;
  const struct {
    std::vector<std::string> args;
    int code;
    const char* says;
  } cases[] = {
      {{"--nmea-tcp", "localhost:10110", kData + "/demo.bin"}, 2, "not a numeric IP address"},
      {{"--nmea-tcp", "127.0.0.1:70000", kData + "/demo.bin"}, 2, "not a port number"},
      {{"--gpx"}, 2, "--gpx"},
      {{"--nmea-tcp", "0", "--nmea-tcp-wait", "0", kData + "/demo.bin"}, 2, "1 to 256 clients"},
      {{"--nmea-tcp", "0", "--nmea-tcp-wait", "x", kData + "/demo.bin"}, 2, "1 to 256 clients"},
      {{"--nmea-tcp-wait", "1", kData + "/demo.bin"}, 2, "--nmea-tcp-wait needs --nmea-tcp"},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(RunLog(c.args, dir, nullptr, &err), c.code) << c.args[0];
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
  // A port already taken is a failure to start, named with the system's reason.
  NmeaTcpServer other;
  ASSERT_EQ(other.Start("127.0.0.1", 0), "");
  std::string err;
  EXPECT_EQ(RunLog({"--nmea-tcp", "127.0.0.1:" + std::to_string(other.Port()), kData + "/demo.bin"},
                   dir, nullptr, &err),
            1);
  EXPECT_NE(err.find("in use"), std::string::npos) << err;
}

TEST(CorvaneLogNetwork, ListsThePortsOfAFakeTree) {
  TempDir dir;
  namespace fs = std::filesystem;
  const fs::path root = fs::path(dir.path()) / "root";
  fs::create_directories(root / "dev/serial/by-id");
  dir.Write("root/dev/ttyUSB0", "");
  const fs::path usb = root / "sys/devices/usb1/1-2";
  const fs::path tty = usb / "1-2:1.0/ttyUSB0/tty/ttyUSB0";
  fs::create_directories(tty);
  fs::create_directories(root / "sys/class/tty");
  for (const auto& [name, text] : {std::pair{"idVendor", "0403"},
                                   {"idProduct", "6001"},
                                   {"manufacturer", "Bridge Works"},
                                   {"serial", "A1B2C3"}})
    dir.Write("root/sys/devices/usb1/1-2/" + std::string(name), std::string(text) + "\n");
  fs::create_symlink("../../../ttyUSB0", tty / "device");
  fs::create_symlink("../../devices/usb1/1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0",
                     root / "sys/class/tty/ttyUSB0");
  fs::create_symlink("../../ttyUSB0", root / "dev/serial/by-id/usb-Bridge_Works_A1B2C3-if00");
  std::string out, err;
  ASSERT_EQ(RunLog({"--list-ports", "--root", root.string()}, dir, &out, &err), 0) << err;
  const std::vector<std::string> lines = Lines(out, "\n");
  ASSERT_EQ(lines.size(), 1u) << out;
  for (const char* part : {"/dev/ttyUSB0", "/dev/serial/by-id/usb-Bridge_Works_A1B2C3-if00",
                           "Bridge Works", "A1B2C3", "0403:6001"})
    EXPECT_NE(lines[0].find(part), std::string::npos) << lines[0];
}

}  // namespace
