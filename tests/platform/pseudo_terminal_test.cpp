/*
 * Tests a pseudo-terminal wrapper that acts as the device end of a serial link. The test writes on
 * the master and reads through the slave path, or the reverse, using either a plain descriptor or
 * a PosixSerialPort. Tests check that bytes pass unchanged, that reads time out and hand back what
 * did arrive, and that the speed set on the slave can be seen from the pty object. They also check
 * that Close hangs up and removes the slave, and that Reopen brings it back, optionally under a
 * fixed symlink name that the fixture passes to Open in SetUp.
 */
#include "platform/pseudo_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/posix_serial_port.h"
#include "temp_dir.h"

namespace {

// Builds the 256 values 0..255 in order, so one transfer covers every byte, including NUL and all
// control bytes.
std::string AllByteValues() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  return bytes;
}

// A plain descriptor on the slave, as any program would open it.
class SlaveFd {
 public:
  // O_NOCTTY keeps the slave from becoming the test process's controlling terminal. A failed open
  // leaves fd_ at -1, which the destructor skips and the tests catch with ASSERT_GE.
  explicit SlaveFd(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY)) {}
  ~SlaveFd() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

  // Loops because a tty read may return fewer bytes than asked. Each round waits up to one second
  // and stops on timeout, error or end of file, so a short string comes back instead of a hang.
  // Asking for at most count minus what came keeps it from reading past count.
  std::string ReadExactly(size_t count) {
    std::string got;
    char buffer[512];
    while (got.size() < count) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 1000) <= 0) break;
      ssize_t n = read(fd_, buffer, std::min(sizeof buffer, count - got.size()));
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }

 private:
  int fd_;
};

TEST(PseudoTerminal, PassesEveryByteValueUnchangedBothWays) {
  PseudoTerminal pty;
  ASSERT_EQ(pty.Open(), "");
  EXPECT_TRUE(pty.IsOpen());
  // rfind from position 0 can only match at the start, so this is a prefix check.
  EXPECT_EQ(pty.SlavePath().rfind("/dev/pts/", 0), 0u) << pty.SlavePath();
  // Without a link name, the port path is the slave path itself.
  EXPECT_EQ(pty.PortPath(), pty.SlavePath());
  SlaveFd slave(pty.SlavePath());
  ASSERT_GE(slave.get(), 0);
  const std::string bytes = AllByteValues();

  ASSERT_TRUE(pty.Write(bytes));
  EXPECT_EQ(slave.ReadExactly(bytes.size()), bytes);

  ASSERT_EQ(write(slave.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  EXPECT_EQ(pty.ReadExactly(bytes.size()), bytes);
}

TEST(PseudoTerminal, ReadsGiveUpWhenNothingComes) {
  PseudoTerminal pty;
  ASSERT_EQ(pty.Open(), "");
  uint8_t buffer[8];
  // With nobody writing, a 10 ms read returns 0 bytes rather than an error, and the wait reports
  // false.
  EXPECT_EQ(pty.ReadSome(buffer, sizeof buffer, 10), 0);
  EXPECT_FALSE(pty.WaitSlaveReadable(10));
  // What did come is handed back even when it falls short.
  SlaveFd slave(pty.SlavePath());
  ASSERT_EQ(write(slave.get(), "ab", 2), 2);
  // Asking for 5 bytes with a 50 ms limit returns the 2 that were written.
  EXPECT_EQ(pty.ReadExactly(5, 50), "ab");
}

TEST(PseudoTerminal, SlaveSpeedShowsWhatTheSlaveSideSet) {
  PseudoTerminal pty;
  ASSERT_EQ(pty.Open(), "");
  SlaveFd slave(pty.SlavePath());
  // Each pair is a termios speed constant and the number SlaveSpeed should report for it. Setting
  // the speed through the slave descriptor and reading it from the pty object shows that both ends
  // see the same attributes.
  for (auto [code, baud] : {std::pair{B4800, 4800}, {B57600, 57600}, {B115200, 115200}}) {
    termios t{};
    ASSERT_EQ(tcgetattr(slave.get(), &t), 0);
    cfsetispeed(&t, code);
    cfsetospeed(&t, code);
    ASSERT_EQ(tcsetattr(slave.get(), TCSANOW, &t), 0);
    EXPECT_EQ(pty.SlaveSpeed(), baud);
  }
}

TEST(PseudoTerminal, KeepsItsStateWhileNoPortHasTheSlaveOpen) {
  PseudoTerminal pty;
  ASSERT_EQ(pty.Open(), "");
  {
    PosixSerialPort port;
    // The port closes at the end of this block, so the steps below run with no descriptor on the
    // slave.
    ASSERT_EQ(port.Open(pty.SlavePath(), 57600), "");
  }
  // The simulator may talk before the program opens the port: nothing fails or is lost.
  EXPECT_EQ(pty.SlaveSpeed(), 57600);
  ASSERT_TRUE(pty.Write("early"));
  uint8_t buffer[8];
  EXPECT_EQ(pty.ReadSome(buffer, sizeof buffer, 10), 0) << "no error on the master side";

  PosixSerialPort port;
  ASSERT_EQ(port.Open(pty.SlavePath(), 57600), "");
  // The bytes written while nobody held the slave are delivered once a port opens it.
  ASSERT_TRUE(pty.WaitSlaveReadable());
  ASSERT_EQ(port.Read(buffer, sizeof buffer), 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "early");
}

TEST(PseudoTerminal, CloseHangsUpTheSlaveAndClearsTheState) {
  PseudoTerminal pty;
  ASSERT_EQ(pty.Open(), "");
  const std::string path = pty.SlavePath();
  SlaveFd slave(path);
  pty.Close();
  EXPECT_FALSE(pty.IsOpen());
  EXPECT_EQ(pty.MasterFd(), -1);
  EXPECT_EQ(pty.SlavePath(), "");
  EXPECT_EQ(pty.SlaveSpeed(), -1);
  EXPECT_FALSE(pty.Write("x"));
  char c;
  // After the hang-up, a read on the slave descriptor that is still open returns 0, which is end
  // of file.
  EXPECT_EQ(read(slave.get(), &c, 1), 0) << "hung up";
  EXPECT_NE(access(path.c_str(), F_OK), 0) << "the slave node went away";
}

class PseudoTerminalWithLink : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pty_.Open(link_), ""); }

  std::string LinkTarget() const {
    char target[256] = {};
    // Reads at most 255 bytes so the zeroed buffer stays terminated. A missing link gives -1 and
    // so an empty string, which the unplug test checks.
    ssize_t n = readlink(link_.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
  }

  TempDir dir_;
  // Set after dir_ because members are initialized in declaration order; putting it first would
  // call File on a TempDir not yet built.
  const std::string link_ = dir_.File("gps");
  PseudoTerminal pty_;
};

TEST_F(PseudoTerminalWithLink, LinkPointsAtTheSlave) {
  EXPECT_EQ(pty_.PortPath(), link_);
  EXPECT_EQ(LinkTarget(), pty_.SlavePath());
}

TEST_F(PseudoTerminalWithLink, UnplugAndReplugComeBackUnderTheSameName) {
  PosixSerialPort port;
  ASSERT_EQ(port.Open(link_, 19200), "");

  pty_.Close();
  uint8_t buffer[16];
  // The port's descriptor still refers to the hung-up slave, so Read returns -1.
  EXPECT_EQ(port.Read(buffer, sizeof buffer), -1);
  EXPECT_EQ(LinkTarget(), "") << "the name is gone while unplugged";
  port.Close();
  // With the link gone, opening by the link name fails with the fixed open-failure text on the
  // first line.
  EXPECT_EQ(port.Open(link_, 19200).rfind("Error.. Cannot create UART handle\n", 0), 0u);

  // Reopen comes back under the link name given to Open in SetUp, and the port opened through it
  // sets the new slave's speed to 38400.
  ASSERT_EQ(pty_.Reopen(), "");
  EXPECT_EQ(LinkTarget(), pty_.SlavePath());
  ASSERT_EQ(port.Open(link_, 38400), "");
  EXPECT_EQ(pty_.SlaveSpeed(), 38400);
  ASSERT_TRUE(pty_.Write("back"));
  ASSERT_TRUE(pty_.WaitSlaveReadable());
  ASSERT_EQ(port.Read(buffer, sizeof buffer), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "back");
  const uint8_t reply[] = {'o', 'k'};
  ASSERT_EQ(port.Write(reply, sizeof reply), 2);
  EXPECT_EQ(pty_.ReadExactly(2), "ok");
}

TEST_F(PseudoTerminalWithLink, ReplugWhileTheOldPortIsStillOpenGetsANewSlave) {
  PosixSerialPort port;
  ASSERT_EQ(port.Open(link_, 19200), "");
  const std::string old_slave = pty_.SlavePath();
  pty_.Close();
  ASSERT_EQ(pty_.Reopen(), "");
  // The old number stays taken while the hung-up descriptor lives, hence the link.
  EXPECT_NE(pty_.SlavePath(), old_slave);
  EXPECT_EQ(LinkTarget(), pty_.SlavePath());
  uint8_t buffer[4];
  // The old port still holds the first, hung-up slave, so reads on it keep failing.
  EXPECT_EQ(port.Read(buffer, sizeof buffer), -1);
}

}  // namespace
