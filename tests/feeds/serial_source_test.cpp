/*
 * Tests the serial source that feeds the measured and true feeds over a pseudo-terminal: open
 * failures and line settings, turning received frames and text lines into records, the descriptor
 * watch and read poll, the version poll after the first message, the watchdog's reopen and target
 * selection, held output under OkToSend, breaks, stop, unplug and the link counters. SerialFixture
 * opens a pty at a path in a temporary directory and points the profile at it, so the feed reads
 * those settings only when Open runs. OpenSource builds the source by hand so a RecordingPort can
 * be put under it. Timers are fakes fired by kind, while bytes travel through the real pty, so the
 * polling helpers wait on real time.
 */
#include "feeds/serial_source.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

#include "feed_fixture.h"
#include "feeds/measured_feed.h"
#include "feeds/true_feed.h"
#include "platform/fd_watch.h"
#include "platform/posix_serial_port.h"
#include "platform/pseudo_terminal.h"
#include "protocol/nmea_sentences.h"
#include "protocol/outgoing_frame.h"
#include "protocol/receiver_message_encoder.h"

namespace {

// Turns the program's framer output into a string that can be joined with other frames, written to
// the pty and compared with what the master reads; a frame is always its payload plus 8 bytes,
// e.g. 2 bytes give 10 and 1023 give 1031.
std::string Frame(const Payload& payload) {
  std::vector<uint8_t> f = FrameBytes(payload);
  return std::string(f.begin(), f.end());
}

// Box texts can run to several lines and only the first is compared; with no newline, find gives
// npos and the whole text is returned.
std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// The week marks each record, so a test can tell which frame was decoded last, e.g. week 1019 for
// the twentieth of a run that starts at 1000.
Payload Navigation(uint16_t week) {
  NavigationSection nav{};
  nav.id = 2;
  nav.week = week;
  return EncodeNavigation(nav);
}

// What SendBinaryMessage writes for the two-byte payload 0x84 0x00, as the send test checks, so
// finding it on the master shows that the source sent that command.
const std::string kVersionPoll("\xA0\xA2\x00\x02\x84\x00\x00\x84\xB0\xB3", 10);

// A real port on the pty that also counts what the link does to it; a break leaves no
// trace on a pty, so it is only seen here.
class RecordingPort : public PosixSerialPort {
 public:
  // Counted before the real open, so failed reopens during an unplug also raise the count.
  std::string Open(const std::string& name, int baud) override {
    ++opens;
    return PosixSerialPort::Open(name, baud);
  }
  // Only reads that return bytes count, so chunks is the number of non-empty reads that the
  // activity notifications are compared against.
  int Read(uint8_t* buffer, size_t capacity) override {
    int n = PosixSerialPort::Read(buffer, capacity);
    if (n > 0) ++chunks;
    return n;
  }
  // Each call is kept in order, before it reaches the port, because a pty keeps no trace of a
  // break.
  bool SetBreak(bool on) override {
    breaks.push_back(on);
    return PosixSerialPort::SetBreak(on);
  }
  int opens = 0;
  int chunks = 0;
  std::vector<bool> breaks;
};

// Members are built in declaration order: the link path needs the base's temporary directory and
// the feed needs the core's context, both ready before this body writes the settings.
struct SerialFixture : FeedFixture {
  PseudoTerminal pty;
  std::string link = dir.File("ttyGPS");
  CMeasuredFeed feed{core->context};
  // Points into the RecordingPort that the source owns; it stays null until OpenSource runs and is
  // valid only while that source is the feed's.
  RecordingPort* port = nullptr;  // owned by the source

  SerialFixture() {
    EXPECT_EQ(pty.Open(link), "");
    profile.WriteInt("Data Sources", "DataSource", 1);
    profile.WriteInt("Data Sources", "MeasSource", 1);
    profile.WriteText("Data Sources", "MeasSerialPort", link);
    profile.WriteText("Data Sources", "MeasSerialBaud", "19200");
  }

  // The measured feed's serial source on a recording port, opened as the feed would.
  CSerialSource* OpenSource(const std::string& baud = "19200") {
    // The source is built here rather than by feed.Open so the recording port can be handed over;
    // the raw pointer is taken before the move.
    auto recording = std::make_unique<RecordingPort>();
    port = recording.get();
    feed.source = std::make_unique<CSerialSource>(&feed, core->context, link, baud,
                                                  core->serialReceiver, std::move(recording));
    // A failed open yields null, which callers assert against.
    if (!feed.source->Open(kModeSelfPaced, "")) return nullptr;
    return serial();
  }
  // Null when the feed holds no source or one of another kind.
  CSerialSource* serial() { return dynamic_cast<CSerialSource*>(feed.source.get()); }

  // Fires read polls as bytes reach the port until `done` or the time is up.
  bool PollUntil(const std::function<bool()>& done, int timeoutMs = 2000) {
    // A real-time deadline, since the bytes cross a real pty; each round waits at most 50 ms for
    // the slave to become readable, then fires the read poll whether or not it did. done is
    // checked first, so a condition already met returns true without polling.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pty.WaitSlaveReadable(50);
      timers.FireKind(kTimerReadPoll);
    }
    return true;
  }
  // The count is the running total of records, not new ones: after one record has been seen,
  // PollRecords(2) waits for one more.
  bool PollRecords(size_t count) {
    return PollUntil([&] { return NewRecordTypes().size() >= count; });
  }
  // True when the master sees no byte within a short grace period.
  bool MasterQuiet() {
    // Any bytes found are read and dropped, so a false result also consumes what was on the line.
    uint8_t b[64];
    return pty.ReadSome(b, sizeof b, 100) == 0;
  }
};

TEST(SerialSourceOpen, FailuresShowTheirTextAndLeaveTheFeedClosed) {
  struct Case {
    bool portExists;
    const char* baud;
    const char* firstLine;
  } cases[] = {
      {false, "19200", "Error.. Cannot create UART handle"},
      {true, "abc", "Error.. Cannot set UART control block"},  // read as 0
      {true, "0", "Error.. Cannot set UART control block"},
      {true, "-9600", "Error.. Cannot set UART control block"},
  };
  // Each case gets a fresh fixture, so boxes, timers and the generation start over.
  for (const Case& c : cases) {
    SerialFixture fx;
    // The COM9 path is never created in the temporary directory, so the port cannot be opened.
    if (!c.portExists) fx.profile.WriteText("Data Sources", "MeasSerialPort", fx.dir.File("COM9"));
    fx.profile.WriteText("Data Sources", "MeasSerialBaud", c.baud);
    // Set to 2 beforehand so any arming of detection by the failed open would show as a change.
    fx.core->state.RxSoftwareGeneration = 2;
    EXPECT_EQ(fx.feed.Open(), 0) << c.baud;
    EXPECT_EQ(fx.feed.source, nullptr);
    ASSERT_EQ(fx.services.boxes.size(), 1u) << c.baud;
    EXPECT_EQ(FirstLine(fx.services.boxes[0].text), c.firstLine);
    EXPECT_TRUE(fx.timers.active.empty());
    EXPECT_EQ(fx.core->state.RxSoftwareGeneration, 2) << "a failed open arms nothing";
  }
}

TEST(SerialSourceOpen, OpensAt8N1WithTheBaudTextReadLeniently) {
  SerialFixture fx;
  // Only the rate reaches the host port; the other texts are ignored.
  fx.profile.WriteText("Data Sources", "MeasSerialBaud", "57600 baud");
  fx.profile.WriteText("Data Sources", "MeasSerialDBits", "7");
  fx.profile.WriteText("Data Sources", "MeasSerialParity", "EVEN");
  fx.profile.WriteText("Data Sources", "MeasSerialSBits", "2");
  ASSERT_EQ(fx.feed.Open(), 1);
  EXPECT_TRUE(fx.services.boxes.empty());
  EXPECT_EQ(fx.pty.SlaveSpeed(), 57600);
  // On a pty the master's termios shows the slave's line settings: 8 data bits, no parity, one
  // stop bit and no hardware or software flow control, whatever the profile asked for.
  termios t{};
  ASSERT_EQ(tcgetattr(fx.pty.MasterFd(), &t), 0);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);

  CSerialSource* source = fx.serial();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->port.baud, 57600);
  EXPECT_EQ(source->open, 1);
  // Exactly two timers run after open: the source's 5000 ms watchdog and the port's 50 ms read
  // poll, whose client is the port rather than the source.
  ASSERT_EQ(fx.timers.active.size(), 2u);
  const auto& watchdog = fx.timers.active.at(source->watchdogTimerId);
  EXPECT_EQ(watchdog.kind, kTimerWatchdog);
  EXPECT_EQ(watchdog.periodMs, 5000);
  EXPECT_EQ(watchdog.client, source);
  const auto& poll = fx.timers.active.at(source->port.readTimerId);
  EXPECT_EQ(poll.kind, kTimerReadPoll);
  EXPECT_EQ(poll.periodMs, 50);
  EXPECT_EQ(poll.client, &source->port);
  EXPECT_EQ(source->port.suspended, 0);
}

TEST(SerialSourceOpen, ArmsDetectionOnlyWithAutoDetection) {
  for (bool autoDetection : {true, false}) {
    SerialFixture fx;
    fx.core->state.autoDetection = autoDetection;
    fx.core->state.RxSoftwareGeneration = 2;
    ASSERT_NE(fx.OpenSource(), nullptr);
    // With auto detection the open marks the receiver software as unknown (-1); without it the
    // earlier value stays.
    EXPECT_EQ(fx.core->state.RxSoftwareGeneration, autoDetection ? -1 : 2);
  }
}

TEST(SerialSourceReceive, FramesAndLinesOnThePtyBecomeRecords) {
  SerialFixture fx;
  fx.core->state.autoDetection = false;
  ASSERT_EQ(fx.feed.Open(), 1);
  const std::string line = "$GPGGA,1,2,3*00\r\n";
  // One write holding a navigation frame, an ack, a text line and an OkToSend frame; the record
  // types come back in the same order, with 255 for the line.
  ASSERT_TRUE(fx.pty.Write(Frame(Navigation(1200)) + Frame(EncodeAck(0x84)) + line +
                           Frame(EncodeOkToSend(1))));
  ASSERT_TRUE(fx.PollRecords(4));
  EXPECT_EQ(fx.NewRecordTypes(), (std::vector<int>{2, 11, 255, 18}));
  // The feed's record holds the last record decoded, here the OkToSend one.
  EXPECT_EQ(fx.feed.record.type, 18);
  // Data activity comes before the records it carries.
  ASSERT_FALSE(fx.services.notifications.empty());
  EXPECT_EQ(fx.services.notifications.front().code, kDataActivity);
  EXPECT_GE(fx.services.CountNotifications(kDataActivity), 1);
  EXPECT_EQ(fx.serial()->dataSeen, 1);
}

TEST(SerialSourceReceive, OneActivityNotificationPerChunkRead) {
  SerialFixture fx;
  fx.core->state.autoDetection = false;
  ASSERT_NE(fx.OpenSource(), nullptr);
  std::string bytes;
  // Twenty frames may arrive in one read or several; the check holds however the pty splits them,
  // because each non-empty read gives one activity notice.
  for (int i = 0; i < 20; ++i) bytes += Frame(Navigation(static_cast<uint16_t>(1000 + i)));
  ASSERT_TRUE(fx.pty.Write(bytes));
  ASSERT_TRUE(fx.PollRecords(20));
  EXPECT_GE(fx.port->chunks, 1);
  EXPECT_EQ(fx.services.CountNotifications(kDataActivity), fx.port->chunks);
  EXPECT_EQ(fx.feed.record.navigation.week, 1019);
}

TEST(SerialSourceReceive, ChunksDirectlyGiveOneNotificationEachAndEmptyOnesNone) {
  SerialFixture fx;
  fx.core->state.autoDetection = false;
  CSerialSource* source = fx.OpenSource();
  ASSERT_NE(source, nullptr);
  const std::string two = Frame(Navigation(1)) + Frame(Navigation(2));
  const auto* bytes = reinterpret_cast<const uint8_t*>(two.data());

  // A zero length and a null buffer are both ignored: no notice, and dataSeen stays 0.
  source->OnBytes(bytes, 0);
  source->OnBytes(nullptr, 5);
  EXPECT_TRUE(fx.services.notifications.empty());
  EXPECT_EQ(source->dataSeen, 0);

  // One call carrying two frames: one activity notice for the chunk and one new-record notice per
  // frame.
  source->OnBytes(bytes, static_cast<int>(two.size()));
  EXPECT_EQ(fx.services.CountNotifications(kDataActivity), 1);
  EXPECT_EQ(fx.services.CountNotifications(kNewRecord), 2);
  EXPECT_EQ(source->dataSeen, 1);
}

// Many navigation frames in one string, `count` of them.
std::string NavigationBurst(int count) {
  // Weeks run 0 to count-1, so the last record's week is count-1.
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += Frame(Navigation(static_cast<uint16_t>(i)));
  return bytes;
}

// The read poll is never fired here: input is read because the descriptor is readable.
TEST(SerialSourceFdWatch, PeerBytesAreDecodedAsSoonAsThePortIsReadable) {
  SerialFixture fx;
  fx.core->state.autoDetection = false;
  CSerialSource* source = fx.OpenSource();
  ASSERT_NE(source, nullptr);
  const std::string burst = NavigationBurst(200);
  // The burst is more than twice the port's queue, so it cannot be taken in one read.
  ASSERT_GT(burst.size(), 2u * CUart::kQueueBytes);
  ASSERT_TRUE(fx.pty.Write(burst));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // PollOnce waits up to 1000 ms on the port's watched descriptors and services those that are
  // ready; a negative result fails the test. The real-time deadline stops the loop if records stop
  // coming.
  while (fx.NewRecordTypes().size() < 200 && std::chrono::steady_clock::now() < deadline)
    ASSERT_GE(PollOnce(source->port, 1000), 0);
  ASSERT_EQ(fx.NewRecordTypes().size(), 200u);
  EXPECT_EQ(fx.feed.record.navigation.week, 199);
}

TEST(SerialSourceFdWatch, WatchedOnlyWhileOpenAndNotSuspended) {
  SerialFixture fx;
  CSerialSource* source = fx.OpenSource();
  ASSERT_NE(source, nullptr);
  CUart& port = source->port;
  // While open and not suspended, the watch holds exactly the port's descriptor, for reading.
  ASSERT_EQ(port.WatchedFds().size(), 1u);
  EXPECT_EQ(port.WatchedFds()[0].fd, fx.port->Fd());
  EXPECT_TRUE(port.WatchedFds()[0].read);
  const unsigned open = port.WatchVersion();
  // Suspending removes the descriptor and changes the watch version, so a change to the watched
  // set can be detected; resuming puts it back.
  port.suspended = 1;
  EXPECT_TRUE(port.WatchedFds().empty());
  EXPECT_NE(port.WatchVersion(), open);
  port.suspended = 0;
  EXPECT_EQ(port.WatchedFds().size(), 1u);
  source->Stop();
  EXPECT_TRUE(port.WatchedFds().empty());
}

// A hung-up descriptor stays readable for ever: it must leave the watch (or the loop would
// spin) until the watchdog has the port open again.
TEST(SerialSourceFdWatch, HangUpLeavesTheWatchUntilTheWatchdogReopens) {
  SerialFixture fx;
  fx.core->state.autoDetection = false;
  CSerialSource* source = fx.OpenSource();
  ASSERT_NE(source, nullptr);
  // Closing the master leaves the slave descriptor hung up.
  fx.pty.Close();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls until the port drops out of the watch; if it never does, the deadline ends the loop and
  // the next check fails.
  while (!source->port.WatchedFds().empty() && std::chrono::steady_clock::now() < deadline)
    ASSERT_GE(PollOnce(source->port, 1000), 0);
  EXPECT_TRUE(source->port.WatchedFds().empty());
  // The pty comes back at the same path, so the watchdog's reopen can succeed and the descriptor
  // rejoins the watch.
  ASSERT_EQ(fx.pty.Reopen(), "");
  ASSERT_TRUE(fx.timers.FireKind(kTimerWatchdog));
  ASSERT_TRUE(source->port.IsOpen());
  EXPECT_EQ(source->port.WatchedFds().size(), 1u);
  ASSERT_TRUE(fx.pty.Write(Frame(Navigation(9))));
  while (fx.NewRecordTypes().empty() && std::chrono::steady_clock::now() < deadline)
    ASSERT_GE(PollOnce(source->port, 1000), 0);
  EXPECT_EQ(fx.NewRecordTypes(), (std::vector<int>{2}));
}

// A port whose input queue holds a whole burst and gives it out at most 4096 bytes per
// read, as a driver with a deep buffer does.
class QueuedPort : public SerialPort {
 public:
  // The whole burst is queued up front; at_ is how much has been read so far.
  explicit QueuedPort(std::string bytes) : queue_(std::move(bytes)) {}
  std::string Open(const std::string&, int) override { return ""; }
  bool IsOpen() const override { return true; }
  void Close() override {}
  int BytesWaitingIn() override { return static_cast<int>(queue_.size() - at_); }
  int BytesWaitingOut() override { return 0; }
  // Gives at most 4096 bytes a call and 0 once the queue is empty, so a burst larger than that
  // needs several reads.
  int Read(uint8_t* buffer, size_t capacity) override {
    ++reads;
    const size_t n = std::min({capacity, queue_.size() - at_, size_t{4096}});
    std::memcpy(buffer, queue_.data() + at_, n);
    at_ += n;
    return static_cast<int>(n);
  }
  int Write(const uint8_t*, size_t count) override { return static_cast<int>(count); }
  bool SetBreak(bool) override { return true; }
  void Purge() override {}
  bool SetBaud(int) override { return true; }
  // Descriptor 0 is what the readable wake-up below names as ready.
  int Fd() const override { return 0; }
  int reads = 0;

 private:
  std::string queue_;
  size_t at_ = 0;
};

TEST(SerialSourceFdWatch, ABurstBeyondOneReadIsDrainedInOneWakeUp) {
  const std::string burst = NavigationBurst(300);
  ASSERT_GT(burst.size(), 3u * CUart::kQueueBytes);
  // Two ways the port can wake: one pass over descriptor 0 reported readable, or one read-poll
  // tick. Each must decode the whole burst in that single call.
  const std::vector<std::pair<const char*, std::function<void(CUart&)>>> wakeUps = {
      {"readable",
       [](CUart& port) {
         port.ServiceReadyFds({{0, true, false, false}});
       }},
      {"read poll", [](CUart& port) { port.OnTimer(kTimerReadPoll); }},
  };
  for (const auto& [name, wake] : wakeUps) {
    SerialFixture fx;
    fx.core->state.autoDetection = false;
    auto queued = std::make_unique<QueuedPort>(burst);
    QueuedPort* port = queued.get();
    fx.feed.source = std::make_unique<CSerialSource>(&fx.feed, fx.core->context, fx.link, "19200",
                                                     fx.core->serialReceiver, std::move(queued));
    ASSERT_EQ(fx.feed.source->Open(kModeSelfPaced, ""), 1) << name;
    wake(fx.serial()->port);
    EXPECT_EQ(fx.NewRecordTypes().size(), 300u) << name;
    // A burst over three times the queue size, handed out 4096 bytes at a time, needs at least
    // four reads.
    EXPECT_GE(port->reads, 4) << name;
  }
}

TEST(SerialSourceReceive, SuspendedPortAndOtherKindsReadNothing) {
  SerialFixture fx;
  CSerialSource* source = fx.OpenSource();
  ASSERT_NE(source, nullptr);
  ASSERT_TRUE(fx.pty.Write(Frame(Navigation(7))));
  // Waiting until the slave is readable ensures the frame is there, so a read at this point would
  // have found it.
  ASSERT_TRUE(fx.pty.WaitSlaveReadable(1000));
  // A pacing tick reads nothing, and a read-poll tick on a suspended port reads nothing either: no
  // chunk, no notice.
  source->port.OnTimer(kTimerPacing);
  source->port.suspended = 1;
  source->port.OnTimer(kTimerReadPoll);
  EXPECT_EQ(fx.port->chunks, 0);
  EXPECT_TRUE(fx.services.notifications.empty());
  source->port.suspended = 0;
  // Once resumed, the same bytes are still waiting and are read.
  ASSERT_TRUE(fx.PollRecords(1));
}

TEST(SerialSourceFirstMessage, PollsTheVersionOnceAfterTheFirstFrame) {
  SerialFixture fx;
  ASSERT_EQ(fx.feed.Open(), 1);
  // Auto detection is on by default here, so the open marks the software unknown.
  ASSERT_EQ(fx.core->state.RxSoftwareGeneration, -1);
  // Nothing is sent at open; the poll waits for the first message.
  ASSERT_TRUE(fx.MasterQuiet());
  ASSERT_TRUE(fx.pty.Write(Frame(Navigation(1))));
  ASSERT_TRUE(fx.PollRecords(1));
  // After the first frame the version poll reaches the master and the generation moves from -1 to
  // 0.
  EXPECT_EQ(fx.pty.ReadExactly(kVersionPoll.size()), kVersionPoll);
  EXPECT_EQ(fx.core->state.RxSoftwareGeneration, 0);

  ASSERT_TRUE(fx.pty.Write(Frame(Navigation(2))));
  ASSERT_TRUE(fx.PollRecords(2));
  // The second frame sends nothing more: the poll is sent only once.
  EXPECT_TRUE(fx.MasterQuiet());
}

TEST(SerialSourceFirstMessage, ATextLineAlsoCountsAsTheFirstMessage) {
  SerialFixture fx;
  ASSERT_EQ(fx.feed.Open(), 1);
  ASSERT_TRUE(fx.pty.Write("$GPRMC,x\r\n"));
  ASSERT_TRUE(fx.PollRecords(1));
  EXPECT_EQ(fx.pty.ReadExactly(kVersionPoll.size()), kVersionPoll);
}

TEST(SerialSourceFirstMessage, NothingIsPolledWithoutDetectionOrForTheTrueFeed) {
  {
    SerialFixture fx;
    fx.core->state.autoDetection = false;
    fx.core->state.RxSoftwareGeneration = 0;
    ASSERT_EQ(fx.feed.Open(), 1);
    ASSERT_TRUE(fx.pty.Write(Frame(Navigation(1))));
    ASSERT_TRUE(fx.PollRecords(1));
    EXPECT_TRUE(fx.MasterQuiet());
    EXPECT_EQ(fx.core->state.RxSoftwareGeneration, 0);
  }
  {
    SerialFixture fx;
    CTrueFeed truth(fx.core->context);
    // A source for the true feed on its own receiver, in pulled mode and with no port passed in;
    // it arms detection and moves the generation to 0 after a frame, yet writes no poll.
    CSerialSource source(&truth, fx.core->context, fx.link, "19200", fx.core->truthSerialReceiver);
    ASSERT_EQ(source.Open(kModePulled, ""), 1);
    ASSERT_EQ(fx.core->state.RxSoftwareGeneration, -1);
    ASSERT_TRUE(fx.pty.Write(Frame(Navigation(1))));
    ASSERT_TRUE(fx.PollUntil([&] { return truth.record.type == 2; }));
    EXPECT_EQ(fx.core->state.RxSoftwareGeneration, 0);
    EXPECT_TRUE(fx.MasterQuiet());
  }
}

TEST(SerialSourceWatchdog, SilenceClearsTheRecordAndReopensEveryPeriod) {
  SerialFixture fx;
  fx.core->state.autoDetection = false;
  CSerialSource* source = fx.OpenSource("57600");
  ASSERT_NE(source, nullptr);
  ASSERT_TRUE(fx.pty.Write(Frame(Navigation(1200))));
  ASSERT_TRUE(fx.PollRecords(1));
  ASSERT_EQ(source->record.navigation.week, 1200);

  // Data was seen in this period: only the flag is cleared.
  ASSERT_TRUE(fx.timers.FireKind(kTimerWatchdog));
  EXPECT_EQ(source->dataSeen, 0);
  EXPECT_EQ(fx.port->opens, 1);
  EXPECT_EQ(source->record.type, 2);

  // Something else changed the line speed meanwhile; the reopen restores the last rate.
  termios t{};
  ASSERT_EQ(tcgetattr(fx.pty.MasterFd(), &t), 0);
  cfsetospeed(&t, B9600);
  cfsetispeed(&t, B9600);
  ASSERT_EQ(tcsetattr(fx.pty.MasterFd(), TCSANOW, &t), 0);
  ASSERT_EQ(fx.pty.SlaveSpeed(), 9600);

  // A period with no data reopens the port, clears the record to type 0 and week 0, and restores
  // the source's baud.
  ASSERT_TRUE(fx.timers.FireKind(kTimerWatchdog));
  EXPECT_EQ(fx.port->opens, 2);
  EXPECT_TRUE(source->port.IsOpen());
  EXPECT_EQ(source->record.type, 0);
  EXPECT_EQ(source->record.navigation.week, 0);
  EXPECT_EQ(fx.pty.SlaveSpeed(), 57600);

  // Each further silent period reopens again; with auto detection off no target selection is asked
  // for and no box is shown.
  ASSERT_TRUE(fx.timers.FireKind(kTimerWatchdog));
  EXPECT_EQ(fx.port->opens, 3);
  EXPECT_EQ(fx.services.targetSelections, 0);
  EXPECT_TRUE(fx.services.boxes.empty()) << "reopening shows nothing";
  // The reopened port still reads.
  ASSERT_TRUE(fx.pty.Write(Frame(Navigation(5))));
  ASSERT_TRUE(fx.PollRecords(2));
}

TEST(SerialSourceWatchdog, AsksForTheReceiverSoftwareOnlyWhenItIsUnknown) {
  struct Case {
    int generation;
    bool autoDetection;
    bool alreadyShowing;
    int selections;
  } cases[] = {
      {-1, true, false, 1}, {0, true, false, 1},  {1, true, false, 0},
      {2, true, false, 0},  {0, false, false, 0}, {0, true, true, 0},
  };
  for (const Case& c : cases) {
    SerialFixture fx;
    CSerialSource* source = fx.OpenSource();
    ASSERT_NE(source, nullptr);
    fx.core->state.RxSoftwareGeneration = c.generation;
    fx.core->state.autoDetection = c.autoDetection;
    fx.core->state.targetSelectionShowing = c.alreadyShowing;
    bool showingDuringCall = false;
    // The callback records whether the flag was set during the call and sets a known generation,
    // so the flag is seen cleared again afterwards.
    fx.services.onSelectTarget = [&] {
      showingDuringCall = fx.core->state.targetSelectionShowing;
      fx.core->state.RxSoftwareGeneration = 2;
    };
    const std::string frame = Frame(Navigation(3));
    source->OnBytes(reinterpret_cast<const uint8_t*>(frame.data()), static_cast<int>(frame.size()));
    ASSERT_EQ(source->dataSeen, 1);

    ASSERT_TRUE(fx.timers.FireKind(kTimerWatchdog));
    EXPECT_EQ(fx.services.targetSelections, c.selections) << c.generation << c.autoDetection;
    EXPECT_EQ(fx.port->opens, 1) << "a port with data is not reopened";
    EXPECT_EQ(source->dataSeen, 0);
    if (c.selections) {
      EXPECT_TRUE(showingDuringCall);
      EXPECT_FALSE(fx.core->state.targetSelectionShowing);
    } else {
      EXPECT_EQ(fx.core->state.targetSelectionShowing, c.alreadyShowing);
    }
  }
}

TEST(SerialSourceWatchdog, FeedClosedWhileTheDialogIsUpIsLeftAlone) {
  SerialFixture fx;
  CSerialSource* source = fx.OpenSource();
  ASSERT_NE(source, nullptr);
  fx.core->state.RxSoftwareGeneration = 0;
  // The dialog callback closes the feed, which destroys the source while its watchdog is still
  // running; the feed ends with no source, the flag cleared and no timers left.
  fx.services.onSelectTarget = [&] { fx.feed.Close(); };
  const std::string frame = Frame(Navigation(3));
  source->OnBytes(reinterpret_cast<const uint8_t*>(frame.data()), static_cast<int>(frame.size()));
  ASSERT_TRUE(fx.timers.FireKind(kTimerWatchdog));
  EXPECT_EQ(fx.feed.source, nullptr);
  EXPECT_FALSE(fx.core->state.targetSelectionShowing);
  EXPECT_TRUE(fx.timers.active.empty());
}

TEST(SerialSourceSend, FramesAndSentencesReachTheReceiver) {
  SerialFixture fx;
  fx.core->state.autoDetection = false;
  CSerialSource* source = fx.OpenSource();
  ASSERT_NE(source, nullptr);
  const uint8_t poll[] = {0x84, 0x00};
  // The two-byte payload goes out framed, 10 bytes in all.
  EXPECT_EQ(source->SendBinaryMessage(poll, sizeof poll), 1);
  EXPECT_EQ(fx.pty.ReadExactly(kVersionPoll.size()), kVersionPoll);

  std::vector<uint8_t> big(1023, 0x5A);
  big[0] = 0x97;
  // 1023 bytes are accepted and framed to 1031; at 1024 the send returns 0 and nothing reaches the
  // master.
  EXPECT_EQ(source->SendBinaryMessage(big.data(), big.size()), 1);
  std::vector<uint8_t> expected = FrameBytes(big);
  ASSERT_EQ(expected.size(), 1031u);
  EXPECT_EQ(fx.pty.ReadExactly(expected.size()), std::string(expected.begin(), expected.end()));

  big.push_back(0);
  EXPECT_EQ(source->SendBinaryMessage(big.data(), big.size()), 0);
  EXPECT_TRUE(fx.MasterQuiet());

  // Text sentences, including an empty one, are written as BuildNmeaSentence forms them; a
  // 1024-character text is refused and nothing is written.
  for (const char* text : {"PVLK105,01", ""}) {
    EXPECT_EQ(source->SendNmeaSentence(text, std::strlen(text)), 1);
    const std::string sentence = BuildNmeaSentence(text, std::strlen(text));
    EXPECT_EQ(fx.pty.ReadExactly(sentence.size()), sentence) << text;
  }
  std::string tooLong(1024, 'A');
  EXPECT_EQ(source->SendNmeaSentence(tooLong.c_str(), tooLong.size()), 0);
  EXPECT_TRUE(fx.MasterQuiet());
}

TEST(SerialSourceSend, OkToSendHoldsCommandsAndReleasesThemInOrder) {
  SerialFixture fx;
  fx.core->state.autoDetection = false;
  fx.core->state.RxSoftwareGeneration = 0;  // no version poll joins the held output
  CSerialSource* source = fx.OpenSource();
  ASSERT_NE(source, nullptr);
  // An OkToSend(0) frame switches the port to held output (direct 0).
  ASSERT_TRUE(fx.pty.Write(Frame(EncodeOkToSend(0))));
  ASSERT_TRUE(fx.PollRecords(1));
  ASSERT_EQ(source->port.direct, 0);

  const uint8_t first[] = {0x84, 0x00};
  const uint8_t second[] = {0x90, 0x01, 0x02};
  EXPECT_EQ(source->SendBinaryMessage(first, sizeof first), 1);
  EXPECT_EQ(source->SendBinaryMessage(second, sizeof second), 1);
  EXPECT_TRUE(fx.MasterQuiet());
  // Held commands build up as framed bytes: 10 for the two-byte payload plus 11 for the three-byte
  // one, 21 in all.
  EXPECT_EQ(source->port.pending.size(), 10u + 11u);

  // OkToSend(1) writes what was held, in order, and returns the port to direct output, so the
  // third command follows straight after.
  ASSERT_TRUE(fx.pty.Write(Frame(EncodeOkToSend(1))));
  ASSERT_TRUE(fx.PollRecords(2));
  EXPECT_EQ(source->port.direct, 1);
  EXPECT_TRUE(source->port.pending.empty());
  const uint8_t third[] = {0x85};
  EXPECT_EQ(source->SendBinaryMessage(third, sizeof third), 1);
  const std::string expected = Frame({0x84, 0x00}) + Frame({0x90, 0x01, 0x02}) + Frame({0x85});
  EXPECT_EQ(fx.pty.ReadExactly(expected.size()), expected);
}

TEST(SerialSourceSend, HeldOutputBeyond4000BytesIsDiscarded) {
  SerialFixture fx;
  CSerialSource* source = fx.OpenSource();
  ASSERT_NE(source, nullptr);
  source->port.SetOkToSend(0);
  const uint8_t command[] = {0x84, 0x00};  // 10 bytes framed
  // 400 commands of 10 framed bytes hold exactly 4000 bytes.
  for (int i = 0; i < 400; ++i) ASSERT_EQ(source->SendBinaryMessage(command, sizeof command), 1);
  EXPECT_EQ(source->port.pending.size(), 4000u);
  // Exactly 4000 held is still within bounds: one more is taken.
  EXPECT_EQ(source->SendBinaryMessage(command, sizeof command), 1);
  EXPECT_EQ(source->port.pending.size(), 4010u);
  // Now everything held and this command are dropped, and output is direct again.
  EXPECT_EQ(source->SendBinaryMessage(command, sizeof command), 0);
  EXPECT_TRUE(source->port.pending.empty());
  EXPECT_EQ(source->port.direct, 1);
  EXPECT_TRUE(fx.MasterQuiet());
  const uint8_t next[] = {0x85};
  EXPECT_EQ(source->SendBinaryMessage(next, sizeof next), 1);
  // The command that follows goes out at once: one payload byte framed to 9 bytes.
  EXPECT_EQ(fx.pty.ReadExactly(9), Frame({0x85}));
  EXPECT_TRUE(fx.MasterQuiet());
}

TEST(SerialSourceSend, FlushAndDrainWritesHeldOutputAndWaits) {
  SerialFixture fx;
  CSerialSource* source = fx.OpenSource();
  ASSERT_NE(source, nullptr);
  source->port.SetOkToSend(0);
  const uint8_t command[] = {0x84, 0x00};
  ASSERT_EQ(source->SendBinaryMessage(command, sizeof command), 1);
  // Writes the held frame, returns the port to direct output, and its last busy wait is 20 ms.
  source->port.FlushAndDrain();
  EXPECT_EQ(source->port.direct, 1);
  EXPECT_TRUE(source->port.pending.empty());
  EXPECT_EQ(fx.pty.ReadExactly(kVersionPoll.size()), kVersionPoll);
  ASSERT_FALSE(fx.services.busyWaits.empty());
  EXPECT_EQ(fx.services.busyWaits.back(), 20);
}

TEST(SerialSourceSend, FlushAndDrainGivesUpOnAQueueThatNeverEmpties) {
  FeedFixture fx;
  // A port whose output never leaves, as with an adapter pulled mid-write.
  class StuckPort : public PosixSerialPort {
   public:
    // Five bytes always seem to wait for output, so the queue never empties.
    int BytesWaitingOut() override { return 5; }
  };
  CUart uart(fx.core->context, std::make_unique<StuckPort>());
  uart.FlushAndDrain();
  int waited = 0;
  for (int ms : fx.services.busyWaits) waited += ms;
  // The waits add up to at least the drain limit and at most 100 ms beyond it; then FlushAndDrain
  // gives up, with a last wait of 20 ms.
  EXPECT_GE(waited, CUart::kDrainLimitMs);
  EXPECT_LE(waited, CUart::kDrainLimitMs + 100);
  EXPECT_EQ(fx.services.busyWaits.back(), 20);
}

TEST(SerialSourceBreak, EndsAfterOneTickOrAtStop) {
  SerialFixture fx;
  CSerialSource* source = fx.OpenSource();
  ASSERT_NE(source, nullptr);
  // A break turns the line break on and starts a 50 ms break-end timer; the first tick turns it
  // off, clears breakTimerId and removes that timer.
  source->SendBreak();
  EXPECT_EQ(fx.port->breaks, (std::vector<bool>{true}));
  ASSERT_NE(source->breakTimerId, 0);
  EXPECT_EQ(fx.timers.active.at(source->breakTimerId).kind, kTimerBreakEnd);
  EXPECT_EQ(fx.timers.active.at(source->breakTimerId).periodMs, 50);
  ASSERT_TRUE(fx.timers.FireKind(kTimerBreakEnd));
  EXPECT_EQ(fx.port->breaks, (std::vector<bool>{true, false}));
  EXPECT_EQ(source->breakTimerId, 0);
  EXPECT_EQ(fx.timers.Find(kTimerBreakEnd), 0);

  // Stopping during a break ends the break and cancels every timer, so the second on/off pair
  // comes from Stop.
  source->SendBreak();
  source->Stop();
  EXPECT_EQ(fx.port->breaks, (std::vector<bool>{true, false, true, false}));
  EXPECT_TRUE(fx.timers.active.empty());
}

TEST(SerialSourceStop, ClosesThePortForGoodAndClearsTheRecord) {
  SerialFixture fx;
  fx.core->state.autoDetection = false;
  CSerialSource* source = fx.OpenSource();
  ASSERT_NE(source, nullptr);
  ASSERT_TRUE(fx.pty.Write(Frame(Navigation(1200))));
  ASSERT_TRUE(fx.PollRecords(1));
  // Stop returns 1, clears the record, cancels all timers, closes and suspends the port and
  // removes it as the feed's command port.
  EXPECT_EQ(source->Stop(), 1);
  EXPECT_EQ(source->record.type, 0);
  EXPECT_EQ(source->record.navigation.week, 0);
  EXPECT_TRUE(fx.timers.active.empty());
  EXPECT_FALSE(source->port.IsOpen());
  EXPECT_EQ(source->port.suspended, 1);
  EXPECT_EQ(fx.feed.CommandPort(), nullptr);
  // Closed on purpose: nothing reopens it.
  EXPECT_NE(source->port.ReopenPort(), "");
  EXPECT_EQ(fx.port->opens, 1);
}

TEST(SerialSourceStop, FeedClosedFromInsideARecordStopsTheChunk) {
  SerialFixture fx;
  fx.core->state.autoDetection = false;
  ASSERT_EQ(fx.feed.Open(), 1);
  // The first new record closes the feed, which destroys the source partway through decoding a
  // chunk of three frames.
  fx.services.onNotify = [&](int code, const MessageRecord*) {
    if (code == kNewRecord) fx.feed.Close();
  };
  ASSERT_TRUE(fx.pty.Write(Frame(Navigation(1)) + Frame(Navigation(2)) + Frame(Navigation(3))));
  ASSERT_TRUE(fx.pty.WaitSlaveReadable(1000));
  ASSERT_TRUE(fx.timers.FireKind(kTimerReadPoll));
  EXPECT_EQ(fx.feed.source, nullptr);
  // Only one record is delivered: the rest of the chunk is dropped once the feed has closed.
  EXPECT_EQ(fx.services.CountNotifications(kNewRecord), 1);
  EXPECT_TRUE(fx.timers.active.empty());
}

TEST(SerialSourceUnplug, PollsStayQuietAndTheWatchdogBringsThePortBack) {
  SerialFixture fx;
  fx.core->state.autoDetection = false;
  CSerialSource* source = fx.OpenSource();
  ASSERT_NE(source, nullptr);
  ASSERT_TRUE(fx.pty.Write(Frame(Navigation(1))));
  ASSERT_TRUE(fx.PollRecords(1));
  // With data seen in that period, the tick only clears the flag, so the next period without data
  // starts a reopen.
  ASSERT_TRUE(fx.timers.FireKind(kTimerWatchdog));  // data seen: clears the flag only

  fx.pty.Close();
  const size_t before = fx.services.notifications.size();
  // With the pty closed, read polls give no notices and a send returns 0.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(fx.timers.FireKind(kTimerReadPoll));
  EXPECT_EQ(fx.services.notifications.size(), before);
  const uint8_t command[] = {0x84, 0x00};
  EXPECT_EQ(source->SendBinaryMessage(command, sizeof command), 0);

  // Silent: the reopen fails while the adapter is away, and keeps being tried.
  ASSERT_TRUE(fx.timers.FireKind(kTimerWatchdog));
  EXPECT_EQ(fx.port->opens, 2);
  EXPECT_FALSE(source->port.IsOpen());
  EXPECT_EQ(fx.feed.CommandPort(), nullptr);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(fx.timers.FireKind(kTimerReadPoll));
  ASSERT_TRUE(fx.timers.FireKind(kTimerWatchdog));
  EXPECT_EQ(fx.port->opens, 3);
  EXPECT_FALSE(source->port.IsOpen());
  EXPECT_EQ(fx.services.notifications.size(), before);
  EXPECT_TRUE(fx.services.boxes.empty());

  // Once the pty is back, the next tick's reopen succeeds (the fourth open), the source is again
  // the command port, and both reading and sending work.
  ASSERT_EQ(fx.pty.Reopen(), "");
  ASSERT_TRUE(fx.timers.FireKind(kTimerWatchdog));
  EXPECT_EQ(fx.port->opens, 4);
  EXPECT_TRUE(source->port.IsOpen());
  EXPECT_EQ(fx.feed.CommandPort(), source);
  ASSERT_TRUE(fx.pty.Write(Frame(Navigation(2))));
  ASSERT_TRUE(fx.PollRecords(2));
  EXPECT_EQ(fx.feed.record.navigation.week, 2);
  EXPECT_EQ(source->SendBinaryMessage(command, sizeof command), 1);
  EXPECT_EQ(fx.pty.ReadExactly(kVersionPoll.size()), kVersionPoll);
}

TEST(Uart, ReopenOfAPortNeverOpenedFailsAtOnce) {
  FeedFixture fx;
  auto recording = std::make_unique<RecordingPort>();
  RecordingPort* port = recording.get();
  CUart uart(fx.core->context, std::move(recording));
  // With no earlier open there is nothing to reopen, so this fails before the port's Open is
  // called.
  EXPECT_NE(uart.ReopenPort(), "");
  EXPECT_EQ(port->opens, 0);
  EXPECT_FALSE(uart.IsOpen());
}

}  // namespace

TEST(SerialSourceLinkCounts, BytesRecordsAndChecksumErrorsAsTheyArrive) {
  SerialFixture fx;
  fx.core->state.autoDetection = false;
  // A stale count set before open; Open resets the feed's counters to 0.
  fx.feed.link.records = 99;  // left from an earlier source: the feed starts afresh
  ASSERT_EQ(fx.feed.Open(), 1);
  EXPECT_EQ(fx.feed.link.records, 0u);
  std::string bad = Frame(Navigation(3));
  // XORing a byte three from the end of a frame makes it fail its checksum, which is counted once.
  bad[bad.size() - 3] ^= 0x5A;
  const std::string bytes =
      Frame(Navigation(1)) + "$GPGGA,1,2,3*00\r\n" + Frame(Navigation(2)) + bad;
  ASSERT_TRUE(fx.pty.Write(bytes));
  ASSERT_TRUE(fx.PollUntil([&] { return fx.feed.link.checksumErrors == 1; }));
  // Every byte written counts, the bad frame included, while only the two good frames and the line
  // are counted as records.
  EXPECT_EQ(fx.feed.link.bytes, bytes.size());
  EXPECT_EQ(fx.feed.link.records, 3u);
  EXPECT_FALSE(fx.feed.link.deviceGone);
}

TEST(SerialSourceLinkCounts, WatchdogSaysWhenTheDeviceIsGoneAndWhenItIsBack) {
  SerialFixture fx;
  fx.core->state.autoDetection = false;
  CSerialSource* source = fx.OpenSource();
  ASSERT_NE(source, nullptr);
  const LinkCounters& link = fx.feed.link;

  // Silent but present: reopened, not gone.
  ASSERT_TRUE(fx.timers.FireKind(kTimerWatchdog));
  EXPECT_FALSE(link.deviceGone);
  EXPECT_EQ(link.returns, 0u);

  fx.pty.Close();
  // While the pty is closed, each failing reopen marks the device gone, and returns stays 0.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(fx.timers.FireKind(kTimerWatchdog));
    EXPECT_TRUE(link.deviceGone);
    EXPECT_EQ(link.returns, 0u);
  }
  ASSERT_EQ(fx.pty.Reopen(), "");
  // The first successful reopen after the device was gone clears the mark and counts one return.
  ASSERT_TRUE(fx.timers.FireKind(kTimerWatchdog));
  EXPECT_TRUE(source->port.IsOpen());
  EXPECT_FALSE(link.deviceGone);
  EXPECT_EQ(link.returns, 1u);
  // Silent again after coming back: one return, not another.
  ASSERT_TRUE(fx.timers.FireKind(kTimerWatchdog));
  EXPECT_EQ(link.returns, 1u);
}
