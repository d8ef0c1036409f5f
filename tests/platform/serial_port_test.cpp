/*
 * Tests PosixSerialPort, mostly with a PseudoTerminal as the far end: the port opens the pty's
 * slave path and the test drives the master side. Tests cover the raw 8N1 settings Open applies,
 * byte-exact transfer both ways, how Write waits and then gives up after about a second, Purge,
 * SetBaud, failure after a hang-up, and the text of failed opens. They also cover the free helpers
 * ResolvePortName and SerialPortsIn. A failed Open returns a fixed message on its first line and
 * the system's reason on its second, which FirstLine and SecondLine take apart.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix_serial_port.h"
#include "platform/pseudo_terminal.h"
#include "temp_dir.h"

namespace {

// First lines of the two Open failure texts. kCreateHandle is used when the path cannot be opened;
// kControlBlock when the terminal settings or rate cannot be applied.
const char kCreateHandle[] = "Error.. Cannot create UART handle";
const char kControlBlock[] = "Error.. Cannot set UART control block";

// Without a newline, find returns npos and substr keeps the whole text.
std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// Returns the text between the first and second newline, or up to the end if there is no second
// one. For example, "a\nb\nc" gives "b", "a\nb" gives "b", and "a" gives "".
std::string SecondLine(const std::string& text) {
  size_t start = text.find('\n');
  if (start == std::string::npos) return std::string();
  size_t end = text.find('\n', start + 1);
  return text.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

// steady_clock is used so that changes to the wall clock cannot skew the measured time.
long ElapsedMs(std::chrono::steady_clock::time_point since) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - since)
                               .count());
}

// Bytes that a cooked tty would translate, swallow or act on.
const std::string kAwkwardBytes("\xA0\xA2\x00\x0D\x0A\x11\x13\x03\x04\x7F\xFF\xB0\xB3", 13);

class SerialPortOverPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pty_.Open(), "");
    ASSERT_EQ(port_.Open(pty_.SlavePath(), 19200), "");
  }

  // Reads from the port until `count` bytes came or nothing more arrives in time.
  std::string ReadFromPort(size_t count) {
    std::string got;
    uint8_t buffer[512];
    // Waits on the pty side, up to one second per round, for data to reach the slave. port_.Read
    // returns 0 at once when nothing is there, so it cannot do the waiting itself.
    while (got.size() < count && pty_.WaitSlaveReadable(1000)) {
      int n = port_.Read(buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
    }
    return got;
  }

  PseudoTerminal pty_;
  PosixSerialPort port_;
};

TEST_F(SerialPortOverPty, OpensRaw8N1WithoutFlowControlAtTheGivenRate) {
  EXPECT_TRUE(port_.IsOpen());
  EXPECT_EQ(pty_.SlaveSpeed(), 19200);
  termios t{};
  // The attributes that the port set on the slave are read back through the master descriptor.
  ASSERT_EQ(tcgetattr(pty_.MasterFd(), &t), 0);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
}

TEST_F(SerialPortOverPty, BytesFromTheReceiverArriveUnchanged) {
  EXPECT_EQ(port_.BytesWaitingIn(), 0);
  uint8_t buffer[64];
  EXPECT_EQ(port_.Read(buffer, sizeof buffer), 0) << "nothing there yet: no wait, no error";

  ASSERT_TRUE(pty_.Write(kAwkwardBytes));
  ASSERT_TRUE(pty_.WaitSlaveReadable());
  // BytesWaitingIn reports all 13 bytes, so none of them was swallowed or expanded on the way in.
  EXPECT_EQ(port_.BytesWaitingIn(), static_cast<int>(kAwkwardBytes.size()));

  // A short read leaves the rest waiting.
  ASSERT_EQ(port_.Read(buffer, 4), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), kAwkwardBytes.substr(0, 4));
  EXPECT_EQ(port_.BytesWaitingIn(), static_cast<int>(kAwkwardBytes.size() - 4));
  EXPECT_EQ(ReadFromPort(kAwkwardBytes.size() - 4), kAwkwardBytes.substr(4));
  EXPECT_EQ(port_.BytesWaitingIn(), 0);
  EXPECT_EQ(port_.Read(buffer, 0), 0);
}

TEST_F(SerialPortOverPty, WrittenBytesArriveUnchangedAndNothingStaysQueued) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(kAwkwardBytes.data());
  EXPECT_EQ(port_.Write(bytes, kAwkwardBytes.size()), static_cast<int>(kAwkwardBytes.size()));
  EXPECT_EQ(pty_.ReadExactly(kAwkwardBytes.size()), kAwkwardBytes);
  // Nothing is left queued on the output side once Write has returned.
  EXPECT_EQ(port_.BytesWaitingOut(), 0);
  EXPECT_EQ(port_.Write(bytes, 0), 0);
}

TEST_F(SerialPortOverPty, LongWriteWaitsForRoomUntilEverythingIsSent) {
  // Far more than the pty buffers, so the write has to wait for the reader.
  std::vector<uint8_t> data(256 * 1024);
  // Each byte is (7*i + i/251) mod 256. For example, i = 1 gives 7 and i = 251 gives 1758 mod 256
  // = 222, so the data does not simply repeat every 256 bytes.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 251);
  std::string received;
  // Drains the master on its own thread for up to 10 seconds. Without it, Write would stall once
  // the pty buffer fills, since no one else reads.
  std::thread reader([&] { received = pty_.ReadExactly(data.size(), 10000); });
  int written = port_.Write(data.data(), data.size());
  reader.join();
  EXPECT_EQ(written, static_cast<int>(data.size()));
  ASSERT_EQ(received.size(), data.size());
  EXPECT_TRUE(std::memcmp(received.data(), data.data(), data.size()) == 0);
}

TEST_F(SerialPortOverPty, WriteGivesUpAfterOneSecondWhenNothingDrains) {
  std::vector<uint8_t> data(4 * 1024 * 1024, 0x55);
  auto start = std::chrono::steady_clock::now();
  // With no reader, the pty fills up and Write returns the partial count it managed. The 900 to
  // 3000 ms bounds allow for scheduling delays around the one-second limit.
  int written = port_.Write(data.data(), data.size());
  long elapsed = ElapsedMs(start);
  EXPECT_GE(written, 0);
  EXPECT_LT(written, static_cast<int>(data.size()));
  EXPECT_GE(elapsed, 900);
  EXPECT_LT(elapsed, 3000);
}

TEST_F(SerialPortOverPty, PurgeDropsPendingInput) {
  ASSERT_TRUE(pty_.Write("stale bytes"));
  ASSERT_TRUE(pty_.WaitSlaveReadable());
  ASSERT_GT(port_.BytesWaitingIn(), 0);
  // Purge throws away the input queue, so the next Read returns 0 instead of the stale bytes.
  port_.Purge();
  EXPECT_EQ(port_.BytesWaitingIn(), 0);
  uint8_t buffer[32];
  EXPECT_EQ(port_.Read(buffer, sizeof buffer), 0);

  ASSERT_TRUE(pty_.Write("fresh"));
  EXPECT_EQ(ReadFromPort(5), "fresh");
}

TEST_F(SerialPortOverPty, SetBaudChangesTheSpeed) {
  // Each accepted rate shows up at once as the slave speed.
  for (int baud : {1200, 4800, 9600, 38400, 57600, 115200, 921600}) {
    EXPECT_TRUE(port_.SetBaud(baud)) << baud;
    EXPECT_EQ(pty_.SlaveSpeed(), baud);
  }
  // A rate the port cannot do leaves the speed where it was.
  for (int baud : {0, -9600, 14400, 12345}) {
    EXPECT_FALSE(port_.SetBaud(baud)) << baud;
    EXPECT_EQ(pty_.SlaveSpeed(), 921600);
  }
}

TEST_F(SerialPortOverPty, BreakCanBeSetAndCleared) {
  EXPECT_TRUE(port_.SetBreak(true));
  EXPECT_TRUE(port_.SetBreak(false));
}

TEST_F(SerialPortOverPty, UnpluggedPortFailsEveryCallPromptly) {
  // Closing the pty hangs up the slave underneath the port, which is still open.
  pty_.Close();
  uint8_t buffer[16] = {1, 2, 3};
  auto start = std::chrono::steady_clock::now();
  // Repeated polls keep failing instead of reading zero bytes forever.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(port_.Read(buffer, sizeof buffer), -1);
    EXPECT_EQ(port_.BytesWaitingIn(), -1);
  }
  EXPECT_EQ(port_.Write(buffer, sizeof buffer), -1);
  // All seven failing calls together must finish within 500 ms.
  EXPECT_LT(ElapsedMs(start), 500) << "no waiting on a dead port";
  port_.Close();
  EXPECT_FALSE(port_.IsOpen());
}

// A default-built port is closed: every query returns -1 or false. Purge and Close are called to
// show that a closed port accepts them.
TEST(SerialPortClosed, EveryCallFailsWithoutTouchingAnything) {
  PosixSerialPort port;
  uint8_t buffer[4] = {};
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(port.BytesWaitingIn(), -1);
  EXPECT_EQ(port.BytesWaitingOut(), -1);
  EXPECT_EQ(port.Read(buffer, sizeof buffer), -1);
  EXPECT_EQ(port.Write(buffer, sizeof buffer), -1);
  EXPECT_FALSE(port.SetBreak(true));
  EXPECT_FALSE(port.SetBaud(9600));
  port.Purge();
  port.Close();
}

TEST(SerialPortOpen, ReopeningMovesToTheNewPort) {
  PseudoTerminal first, second;
  ASSERT_EQ(first.Open(), "");
  ASSERT_EQ(second.Open(), "");
  PosixSerialPort port;
  ASSERT_EQ(port.Open(first.SlavePath(), 9600), "");
  // Open on an already open port moves it. The byte 0x42 reaches the second pty, compared as "B",
  // and the first pty gets nothing within 20 ms.
  ASSERT_EQ(port.Open(second.SlavePath(), 4800), "");
  EXPECT_EQ(port.path(), second.SlavePath());
  EXPECT_EQ(second.SlaveSpeed(), 4800);
  const uint8_t byte = 0x42;
  ASSERT_EQ(port.Write(&byte, 1), 1);
  EXPECT_EQ(second.ReadExactly(1), "B");
  EXPECT_EQ(first.ReadExactly(1, 20), "");
}

TEST(SerialPortOpen, RateOutsideTheSupportedListFailsAndLeavesTheSpeedAlone) {
  PseudoTerminal pty;
  ASSERT_EQ(pty.Open(), "");
  const int before = pty.SlaveSpeed();
  // 0 is also what a baud text that is not a number converts to.
  for (int baud : {0, -1, 14400, 12345, 1000000}) {
    PosixSerialPort port;
    std::string error = port.Open(pty.SlavePath(), baud);
    EXPECT_EQ(FirstLine(error), kControlBlock) << baud;
    // The second line of the error names the rejected rate.
    EXPECT_NE(SecondLine(error).find(std::to_string(baud)), std::string::npos) << error;
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(pty.SlaveSpeed(), before);
  }
  // The failed attempts left nothing behind that refuses the next open.
  PosixSerialPort port;
  EXPECT_EQ(port.Open(pty.SlavePath(), 19200), "");
}

TEST(SerialPortOpen, MissingPortGivesTheFixedTextAndTheSystemReason) {
  TempDir dir;
  PosixSerialPort port;
  // dir.File only builds a path and creates no file, so the open fails with ENOENT.
  std::string error = port.Open(dir.File("ttyUSB7"), 19200);
  EXPECT_EQ(FirstLine(error), kCreateHandle);
  EXPECT_EQ(SecondLine(error), std::strerror(ENOENT));
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(port.BytesWaitingIn(), -1);
}

TEST(SerialPortOpen, FileThatIsNotATerminalCannotBeConfigured) {
  TempDir dir;
  PosixSerialPort port;
  // dir.Write creates a regular file and returns its path. Opening it works, but applying terminal
  // settings fails with ENOTTY.
  std::string error = port.Open(dir.Write("capture.bin", "abc"), 19200);
  EXPECT_EQ(FirstLine(error), kControlBlock);
  EXPECT_EQ(SecondLine(error), std::strerror(ENOTTY));
  EXPECT_FALSE(port.IsOpen());
}

TEST(SerialPortOpen, PermissionDeniedSuggestsTheDialoutGroup) {
  if (geteuid() == 0) GTEST_SKIP() << "root opens the port regardless of its mode";
  PseudoTerminal pty;
  ASSERT_EQ(pty.Open(), "");
  // Mode 0 takes away every permission on the slave node, so a non-root open fails with EACCES.
  ASSERT_EQ(chmod(pty.SlavePath().c_str(), 0), 0);
  PosixSerialPort port;
  std::string error = port.Open(pty.SlavePath(), 19200);
  EXPECT_EQ(FirstLine(error), kCreateHandle);
  EXPECT_EQ(SecondLine(error), std::strerror(EACCES));
  EXPECT_NE(error.find("\"dialout\""), std::string::npos) << error;
}

TEST(SerialPortOpen, PortInUseIsRefusedUntilItsOwnerClosesIt) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores the exclusive flag";
  PseudoTerminal pty;
  ASSERT_EQ(pty.Open(), "");
  PosixSerialPort owner, other;
  // While owner holds the port, a second open is refused with EBUSY. Once owner closes, the same
  // object opens it.
  ASSERT_EQ(owner.Open(pty.SlavePath(), 19200), "");
  std::string error = other.Open(pty.SlavePath(), 19200);
  EXPECT_EQ(FirstLine(error), kCreateHandle);
  EXPECT_EQ(SecondLine(error), std::strerror(EBUSY));
  owner.Close();
  EXPECT_EQ(other.Open(pty.SlavePath(), 19200), "");
}

TEST(ResolvePortName, MapsWindowsNamesAndBareNames) {
  struct Case {
    const char* name;
    const char* path;
  };
  // COMn maps to /dev/ttyS(n-1) whatever the case, so COM1 is ttyS0 and com10 is ttyS9. COM0, a
  // bare COM and names with non-digits after COM fall to the bare-name rule, which prefixes /dev/.
  // Absolute paths are kept as they are, and an empty name stays empty.
  const Case cases[] = {
      {"COM1", "/dev/ttyS0"},
      {"com10", "/dev/ttyS9"},
      {"Com3", "/dev/ttyS2"},
      {"/dev/pts/3", "/dev/pts/3"},
      {"/tmp/gps", "/tmp/gps"},
      {"ttyUSB0", "/dev/ttyUSB0"},
      {"COM0", "/dev/COM0"},
      {"COM", "/dev/COM"},
      {"COM1a", "/dev/COM1a"},
      {"COMX", "/dev/COMX"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolvePortName(c.name), c.path) << c.name;
}

TEST(AvailableSerialPorts, ListsPortsByKindInNumericOrder) {
  TempDir dev;
  TempDir sys;
  // The files only need to exist. Names such as ttyS, ttyS1x, ttyUSB, tty5 and null are there to
  // be left out.
  for (const char* name : {"ttyS10", "ttyS2", "ttyS3", "ttyUSB1", "ttyUSB0", "ttyACM0", "ttyS",
                           "ttyS1x", "tty5", "ttyUSB", "null"}) {
    dev.Write(name, "");
  }
  // ttyS3 is a slot without a UART behind it.
  ASSERT_EQ(mkdir(sys.File("ttyS3").c_str(), 0755), 0);
  sys.Write("ttyS3/type", "0\n");
  ASSERT_EQ(mkdir(sys.File("ttyS2").c_str(), 0755), 0);
  sys.Write("ttyS2/type", "4\n");

  // USB ports come first by number, then ACM, then ttyS ports by numeric value. So ttyS2 comes
  // before ttyS10, although it sorts after it as text.
  const std::vector<std::string> expected = {dev.File("ttyUSB0"), dev.File("ttyUSB1"),
                                             dev.File("ttyACM0"), dev.File("ttyS2"),
                                             dev.File("ttyS10")};
  EXPECT_EQ(SerialPortsIn(dev.path(), sys.path()), expected);
  EXPECT_TRUE(SerialPortsIn(dev.File("missing"), sys.path()).empty());
}

}  // namespace
