// corvane-sim as the program meets it: started as a child process, its pseudo-terminal
// opened with the program's own serial port at 19200 baud, its bytes framed by the
// program's own frame receiver.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix_serial_port.h"
#include "protocol/command_encoders.h"
#include "protocol/frame_receiver.h"
#include "protocol/nmea_sentences.h"
#include "protocol/outgoing_frame.h"
#include "sim_child.h"
#include "srecord_writer.h"
#include "temp_dir.h"
#include "upload/flash_transfer.h"

namespace {

using Steady = std::chrono::steady_clock;
// What the host saw, in arrival order.
struct Received : FrameSink {
  // Every frame that the receiver completed, with byte 0 as its message id.
  std::vector<std::vector<uint8_t>> frames;
  std::vector<std::string> lines;
  // Counts frames that failed their check and so never reached frames.
  int checksumErrors = 0;
  // Counts raw bytes before framing, so noise at a wrong baud rate still counts.
  size_t bytes = 0;

  void OnChunk() override {}
  void OnFrame(const uint8_t* p, int n) override { frames.emplace_back(p, p + n); }
  void OnLine(const uint8_t* l, int n) override { lines.emplace_back(l, l + n); }
  void OnChecksumError() override { ++checksumErrors; }

  // Counts the frames whose first byte is id; Of below returns those same frames in arrival order.
  int Count(uint8_t id) const {
    int n = 0;
    for (const auto& f : frames) n += f[0] == id ? 1 : 0;
    return n;
  }
  std::vector<std::vector<uint8_t>> Of(uint8_t id) const {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& f : frames) {
      if (f[0] == id) out.push_back(f);
    }
    return out;
  }
  // Resets every field, bytes included; framer_ is separate and keeps any half-read frame.
  void Clear() { *this = Received(); }
};

// Big-endian: the bytes 00 00 01 2C starting at `at` give 300. The caller must leave four bytes
// from `at`.
uint32_t U32(const std::vector<uint8_t>& p, size_t at) {
  return uint32_t{p[at]} << 24 | uint32_t{p[at + 1]} << 16 | uint32_t{p[at + 2]} << 8 | p[at + 3];
}
uint16_t U16(const std::vector<uint8_t>& p, size_t at) {
  return static_cast<uint16_t>(p[at] << 8 | p[at + 1]);
}

// readlink adds no terminating null, so the length it returns bounds the string. A missing name,
// or a name that is not a link, gives "". A target of 512 bytes or more comes back cut.
std::string LinkTarget(const std::string& path) {
  char buffer[512];
  const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

class SimTest : public ::testing::Test {
 protected:
  // Starts the simulator and opens its device at `baud`.
  void Start(std::vector<std::string> args, int baud = 19200,
             const std::string& notes = "/dev/null") {
    // SimChild waits up to 10 s for the first line of output, which is the device path.
    sim_.reset(new SimChild(std::move(args), notes, 10000));
    ASSERT_FALSE(sim_->path().empty()) << "corvane-sim printed no device path";
    // Open reports an error as text; "" means the port is open at `baud`.
    ASSERT_EQ(port_.Open(sim_->path(), baud), "");
  }

  // Reads and frames until `done` holds or `timeout_ms` passes. False on time-out or when
  // the port fails.
  bool ReadUntil(const std::function<bool()>& done, int timeout_ms) {
    // done is tested before each read, so a condition that already holds returns true without
    // reading anything.
    const auto end = Steady::now() + std::chrono::milliseconds(timeout_ms);
    uint8_t buffer[4096];
    while (!done()) {
      if (Steady::now() >= end) return false;
      const int n = port_.Read(buffer, sizeof buffer);
      if (n < 0) return false;
      // A read of 0 means nothing is waiting; the 5 ms sleep keeps the loop from spinning.
      if (n == 0) {
        usleep(5000);
        continue;
      }
      got_.bytes += static_cast<size_t>(n);
      framer_.Receive(buffer, static_cast<size_t>(n), got_);
    }
    return true;
  }
  void ReadFor(int ms) {
    // The condition never holds, so this frames everything for the whole `ms`, or stops early once
    // the port fails.
    ReadUntil([] { return false; }, ms);
  }
  void Send(const Payload& payload) {
    // A short write fails the test; the whole frame must go out in one call.
    const std::vector<uint8_t> frame = FrameBytes(payload);
    ASSERT_EQ(port_.Write(frame.data(), frame.size()), static_cast<int>(frame.size()));
  }
  void SendText(const std::string& text) {
    ASSERT_EQ(port_.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
              static_cast<int>(text.size()));
  }
  // Waits until a frame of `id` arrives; returns its index in got_.frames or -1.
  int AwaitFrame(uint8_t id, int timeout_ms = 20000, size_t from = 0) {
    // Each check rescans from `from`, so a frame that arrived before the call also counts. index
    // stays -1 on time-out.
    int index = -1;
    ReadUntil(
        [&] {
          for (size_t i = from; i < got_.frames.size(); ++i) {
            if (got_.frames[i][0] == id) {
              index = static_cast<int>(i);
              return true;
            }
          }
          return false;
        },
        timeout_ms);
    return index;
  }
  // The next "S?" CR LF reply of the firmware loader, skipping whatever binary output
  // comes before it; "" on time-out.
  std::string AwaitReply(int timeout_ms = 20000) {
    // Reads one byte at a time, straight from the port and not through framer_, so nothing read
    // here reaches got_.
    std::string seen;
    const auto end = Steady::now() + std::chrono::milliseconds(timeout_ms);
    uint8_t c;
    while (Steady::now() < end) {
      const int n = port_.Read(&c, 1);
      if (n < 0) break;
      if (n == 0) {
        usleep(2000);
        continue;
      }
      seen.push_back(static_cast<char>(c));
      const size_t k = seen.size();
      // The tail must read 'S', any character, CR, LF: "...xyS5\r\n" returns "S5\r\n". A read
      // error ends the wait with "".
      if (k >= 4 && seen[k - 4] == 'S' && seen[k - 2] == '\r' && seen[k - 1] == '\n') {
        return seen.substr(k - 4);
      }
    }
    return std::string();
  }
  // True when a read fails (the device went away) within `timeout_ms`.
  bool PortFails(int timeout_ms) {
    // Whatever is read while waiting is thrown away.
    const auto end = Steady::now() + std::chrono::milliseconds(timeout_ms);
    uint8_t buffer[512];
    while (Steady::now() < end) {
      if (port_.Read(buffer, sizeof buffer) < 0) return true;
      usleep(5000);
    }
    return false;
  }

  // Members are destroyed in reverse order, so port_ closes before sim_ stops the child.
  std::unique_ptr<SimChild> sim_;
  PosixSerialPort port_;
  FrameReceiver framer_;
  Received got_;
};

// Ids 2, 4 and 7 must each arrive at least three times.
TEST_F(SimTest, SendsNavigationTrackerAndClockEachSecond) {
  Start({"--seconds", "5"});
  ASSERT_TRUE(ReadUntil(
      [&] { return got_.Count(2) >= 3 && got_.Count(4) >= 3 && got_.Count(7) >= 3; }, 20000));
  const auto nav = got_.Of(2);
  // One second apart in time of week (hundredths).
  EXPECT_EQ(U32(nav[1], 24) - U32(nav[0], 24), 100u);
  EXPECT_EQ(U32(nav[2], 24) - U32(nav[1], 24), 100u);
  // Around the random data's base position.
  const auto x = static_cast<int32_t>(U32(nav[0], 1));
  const auto z = static_cast<int32_t>(U32(nav[0], 9));
  EXPECT_NEAR(x, -2689284, 200);
  EXPECT_NEAR(z, 3850150, 200);
  for (const auto& tracker : got_.Of(4)) {
    int tracking = 0;
    // Twelve channels of 15 bytes start at offset 8, so channel 3 begins at 8 + 45 = 53. A first
    // byte of 0 marks a channel that is not tracking.
    for (int c = 0; c < 12; ++c) {
      const size_t at = 8 + 15 * static_cast<size_t>(c);
      if (tracker[at] == 0) continue;
      ++tracking;
      EXPECT_LE(tracker[at], 32);
      EXPECT_LT(tracker[at + 1], 240);  // azimuth in 1.5 degree units
      EXPECT_LE(tracker[at + 2], 180);  // elevation in 0.5 degree units
      // The ten bytes from +5 in each tracking channel must stay within 15 to 55.
      for (int k = 0; k < 10; ++k) {
        EXPECT_GE(tracker[at + 5 + k], 15);
        EXPECT_LE(tracker[at + 5 + k], 55);
      }
    }
    // Each tracker frame must show 8 to 12 channels in use.
    EXPECT_GE(tracking, 8);
    EXPECT_LE(tracking, 12);
  }
  EXPECT_EQ(got_.checksumErrors, 0);
}

// At latitude 0, longitude 0 and height 0, the value at offset 1 should lie near 6378137, the WGS
// 84 equatorial radius, and the value at offset 5 near 0, within 100.
TEST_F(SimTest, GivenPositionIsWhereItDrives) {
  Start({"--seconds", "3", "--lat", "0", "--lon", "0", "--height", "0"});
  const int i = AwaitFrame(2);
  ASSERT_GE(i, 0);
  EXPECT_NEAR(static_cast<int32_t>(U32(got_.frames[i], 1)), 6378137, 100);
  EXPECT_NEAR(static_cast<int32_t>(U32(got_.frames[i], 5)), 0, 100);
}

class SimGenerationTest : public SimTest, public ::testing::WithParamInterface<int> {};

TEST_P(SimGenerationTest, VersionAndParametersFollowTheGeneration) {
  const int generation = GetParam();
  Start({"--seconds", "4", "--generation", std::to_string(generation)});
  Send(EncodePollSoftwareVersion());
  const int version = AwaitFrame(6);
  ASSERT_GE(version, 0);
  // Byte 1 of the version frame is the generation as an ASCII digit.
  EXPECT_EQ(got_.frames[version][1], '0' + generation);
  Send(EncodePollNavigationParameters());
  const int params = AwaitFrame(19);
  ASSERT_GE(params, 0);
  // The parameter frame is 24 bytes long for the first generation and 65 for the second.
  EXPECT_EQ(got_.frames[params].size(), generation == 1 ? 24u : 65u);
  // Each accepted command is acknowledged.
  std::vector<uint8_t> acked;
  // Byte 1 of each acknowledgement (id 11) is the id of the command it answers, in the order the
  // commands were sent.
  for (const auto& f : got_.Of(11)) acked.push_back(f[1]);
  EXPECT_EQ(acked, (std::vector<uint8_t>{132, 152}));
}

INSTANTIATE_TEST_SUITE_P(Generations, SimGenerationTest, ::testing::Values(1, 2));

TEST_F(SimTest, AlmanacPollGivesAllSatellitesAndASetAlmanacIsKept) {
  Start({"--seconds", "5"});
  Send(EncodePollAlmanac());
  // The 32 almanac frames come in satellite order, with byte 1 running from 1 to 32.
  ASSERT_TRUE(ReadUntil([&] { return got_.Count(14) >= 32; }, 20000));
  const auto almanac = got_.Of(14);
  for (int sv = 0; sv < 32; ++sv) EXPECT_EQ(almanac[sv][1], sv + 1);

  uint16_t table[kCollectionSatellites][kAlmanacWords];
  for (int sv = 0; sv < kCollectionSatellites; ++sv) {
    // Word k of satellite sv is set to sv*100+k, so each value shows where it came from.
    for (int k = 0; k < kAlmanacWords; ++k) table[sv][k] = static_cast<uint16_t>(sv * 100 + k);
  }
  // Only the frames that answer the second poll are counted.
  got_.Clear();
  Send(EncodeSetAlmanac(table));
  Send(EncodePollAlmanac());
  ASSERT_TRUE(ReadUntil([&] { return got_.Count(14) >= 32; }, 20000));
  const auto again = got_.Of(14);
  // again[4] is satellite 5, whose word 0 at offset 2 is 4*100+0 = 400. again[31], word 13 at
  // offset 2+26, is 31*100+13 = 3113.
  EXPECT_EQ(U16(again[4], 2), 400);
  EXPECT_EQ(U16(again[31], 2 + 2 * 13), 3113);
}

TEST_F(SimTest, SetEphemerisIsReturnedByTheNextPoll) {
  Start({"--seconds", "5"});
  uint16_t words[kEphemerisWords];
  for (int k = 0; k < kEphemerisWords; ++k) words[k] = static_cast<uint16_t>(k * 11);
  // Word 0 sets the satellite number, 7, so the set data turns up in eph[6], the seventh frame.
  words[0] = 7;
  Send(EncodeSetEphemeris(words));
  Send(EncodePollEphemeris());
  ASSERT_TRUE(ReadUntil([&] { return got_.Count(15) >= 32; }, 20000));
  const auto eph = got_.Of(15);
  EXPECT_EQ(eph[6][1], 7);
  // Word 44, at offset 2+2*44 = 90, holds 44*11 = 484.
  EXPECT_EQ(U16(eph[6], 2 + 2 * 44), 44 * 11);
  // The first word of an untouched satellite is its number.
  EXPECT_EQ(U16(eph[3], 2), 4);
}

TEST_F(SimTest, BadChecksumGetsNothingMalformedGetsNak) {
  Start({"--seconds", "5"});
  std::vector<uint8_t> bad = FrameBytes(EncodePollSoftwareVersion());
  // Flipping one bit in the third-to-last byte makes the frame fail its check, so it draws no
  // answer at all.
  bad[bad.size() - 3] ^= 0x01;
  ASSERT_EQ(port_.Write(bad.data(), bad.size()), static_cast<int>(bad.size()));
  // Id 132 is the version poll; sent with two extra bytes, it must be refused with a NAK (id 12)
  // that names 132.
  Send({132, 0, 0});  // one byte too many
  const int nak = AwaitFrame(12);
  ASSERT_GE(nak, 0);
  EXPECT_EQ(got_.frames[nak][1], 132);
  // The wait gives any late answer time to show; there must be no version, no acknowledgement and
  // exactly one NAK.
  ReadFor(300);
  EXPECT_EQ(got_.Count(6), 0);
  EXPECT_EQ(got_.Count(11), 0);
  EXPECT_EQ(got_.Count(12), 1);
}

TEST_F(SimTest, MessageRatesAndResetFlagsChangeTheOutput) {
  Start({"--seconds", "6"});
  MessageRate off;
  // A rate of 0 for id 2 turns off the navigation frames.
  off.messageId = 2;
  off.rate = 0;
  Send(EncodeMessageRate(off));
  NavigationInitialization init;
  init.resetMode = 0;
  init.rawTrack = true;
  init.developmentData = true;
  std::tm utc{};
  Send(EncodeNavigationInitialization(init, utc));
  // Frame 31 falls in the development range 28 to 31, so its arrival shows that the reset has
  // taken effect.
  ASSERT_GE(AwaitFrame(31), 0);
  // A whole second of output after the switch, however long a busy machine takes to it.
  const size_t mark = got_.frames.size();
  int nav = 0, raw = 0, dev = 0;
  // Counts only the frames after mark. The counting is redone on each check so that it stops as
  // soon as raw and development output both show; the EXPECTs below report a time-out.
  auto count = [&] {
    nav = raw = dev = 0;
    for (size_t i = mark; i < got_.frames.size(); ++i) {
      nav += got_.frames[i][0] == 2;
      raw += got_.frames[i][0] == 5;
      dev += got_.frames[i][0] >= 28 && got_.frames[i][0] <= 31;
    }
    return raw >= 1 && dev >= 4;
  };
  ReadUntil(count, 20000);
  EXPECT_EQ(nav, 0);
  EXPECT_GE(raw, 1);
  EXPECT_GE(dev, 4);
}

TEST_F(SimTest, NmeaModeAndBackToBinary) {
  Start({"--seconds", "8"});
  NmeaSelection selection;
  selection.rates[0] = 1;  // GGA
  selection.rates[4] = 1;  // RMC
  selection.useChecksums = true;
  selection.baud = "38400";
  Send(EncodeSetNmeaMode(kNmeaEnable, selection));
  ASSERT_GE(AwaitFrame(11), 0);
  // The pause leaves the simulator time to change rate after its acknowledgement before the host
  // follows.
  usleep(300000);
  ASSERT_TRUE(port_.SetBaud(38400));
  got_.Clear();
  ASSERT_TRUE(ReadUntil([&] { return got_.lines.size() >= 4; }, 20000));
  int gga = 0, rmc = 0;
  for (const std::string& line : got_.lines) {
    EXPECT_TRUE(NmeaChecksumValid(line.data(), line.size())) << line;
    // rfind with position 0 only matches at the start, so this tests the prefix.
    gga += line.rfind("$GPGGA,", 0) == 0;
    rmc += line.rfind("$GPRMC,", 0) == 0;
  }
  EXPECT_GE(gga, 1);
  EXPECT_GE(rmc, 1);
  EXPECT_EQ(got_.frames.size(), 0u);

  // The switch sentence goes out as text at 38400; framer_ is reset afterwards so that no NMEA
  // leftovers are framed at 19200.
  SendText(BuildNmeaSentence(kSwitchToBinary19200));
  usleep(250000);
  ASSERT_TRUE(port_.SetBaud(19200));
  got_.Clear();
  framer_ = FrameReceiver();
  EXPECT_GE(AwaitFrame(2, 20000), 0);
}

// Numbers that only a lenient reading would take for valid settings: each is refused
// and the simulator stays in NMEA at the rate it had.
TEST_F(SimTest, PortSentenceWithOutOfRangeNumbersIsRefused) {
  TempDir dir;
  const std::string notes = dir.File("notes.txt");
  Start({"--seconds", "60"}, 19200, notes);
  NmeaSelection selection;
  selection.rates[0] = 1;  // GGA
  selection.baud = "38400";
  Send(EncodeSetNmeaMode(kNmeaEnable, selection));
  ASSERT_GE(AwaitFrame(11, 10000), 0);
  // The switch happens once the acknowledgement has gone out.
  const auto switched = Steady::now() + std::chrono::seconds(20);
  // The simulator's "NMEA" note shows the switch has happened, so the host changes rate only after
  // the simulator has.
  while (TempDir::Read(notes).find("NMEA") == std::string::npos && Steady::now() < switched)
    usleep(10000);
  ASSERT_TRUE(port_.SetBaud(38400));
  ASSERT_TRUE(ReadUntil([&] { return !got_.lines.empty(); }, 10000));
  // Each sentence must leave the note "malformed sentence ignored: <sentence>" on stderr.
  const char* const bad[] = {
      "$PVLK100,0,4294986496,8,1,0",  // 2^32 + 19200
      "$PVLK100,0, 19200,8,1,0",
      "$PVLK100,0,+19200,8,1,0",
      "$PVLK100,0,19200,8,1,4294967296",
      "$PVLK100,0,19200,8,1,",
      "$PVLK100,0,19200,8,1,0,",
      "$PVLK100,2,19200,8,1,0",
  };
  for (const char* sentence : bad) {
    SCOPED_TRACE(sentence);
    SendText(std::string(sentence) + "\r\n");
    const std::string expected = std::string("malformed sentence ignored: ") + sentence;
    const auto end = Steady::now() + std::chrono::seconds(20);
    // ReadFor keeps the port drained between looks at the notes.
    while (TempDir::Read(notes).find(expected) == std::string::npos && Steady::now() < end)
      ReadFor(20);
    EXPECT_NE(TempDir::Read(notes).find(expected), std::string::npos) << TempDir::Read(notes);
  }
  // Still talking NMEA at 38400.
  got_.Clear();
  EXPECT_TRUE(ReadUntil([&] { return got_.lines.size() >= 2; }, 10000));
}

TEST_F(SimTest, WrongHostBaudGivesNoiseAndNoFrames) {
  // The simulator sends at its default 19200 while the host listens at 4800.
  Start({"--seconds", "4"}, 4800);
  Send(EncodePollSoftwareVersion());
  ReadFor(1800);
  // The bytes come through, but nothing forms a frame or a line.
  ReadUntil([&] { return got_.bytes > 50u; }, 20000);  // a busy machine may be slower
  EXPECT_GT(got_.bytes, 50u);
  EXPECT_EQ(got_.frames.size(), 0u);
  EXPECT_EQ(got_.lines.size(), 0u);
  // The poll sent at the wrong rate was not heard either: nothing answers it later.
  ASSERT_TRUE(port_.SetBaud(19200));
  got_.Clear();
  ASSERT_GE(AwaitFrame(2, 20000), 0);
  ReadFor(300);
  // Navigation frames at 19200 show the link works, yet no version frame (id 6) ever answers the
  // earlier poll.
  EXPECT_EQ(got_.Count(6), 0);
}

TEST_F(SimTest, HostGoingTo9600IsTakenForABreak) {
  Start({"--seconds", "5"});
  ASSERT_GE(AwaitFrame(2), 0);
  ASSERT_TRUE(port_.SetBaud(9600));
  got_.Clear();
  // Resetting drops any half frame left from the rate change, so a frame received at 9600 counts
  // as a fresh one.
  framer_ = FrameReceiver();
  EXPECT_GE(AwaitFrame(2, 20000), 0);
}

TEST_F(SimTest, FirmwareLoaderAnswersEachRecord) {
  Start({"--seconds", "6"});
  const auto& flash = FlashTransfer::kFlashUpdateFrame;
  ASSERT_EQ(port_.Write(flash.data(), flash.size()), static_cast<int>(flash.size()));
  // The simulator answers the flash update frame with "S5" CR LF.
  EXPECT_EQ(AwaitReply(), "S5\r\n");
  usleep(100000);
  // The purge drops anything left at the old rate before the host changes to the upload rate.
  port_.Purge();
  ASSERT_TRUE(port_.SetBaud(FlashTransfer::kUploadBaud));

  const auto records = srecord_writer::ImageRecords('1', 0x1000, srecord_writer::Pattern(40), 16);
  std::string bad = records[1];
  // Changing the third-to-last character between '0' and '1' always alters the record, whatever
  // that character was.
  bad[bad.size() - 3] = bad[bad.size() - 3] == '0' ? '1' : '0';
  struct Case {
    std::string record;
    std::string reply;
  };
  const std::vector<Case> cases = {
      {records[0], "S5\r\n"},
      {records[1], "S5\r\n"},
      {bad, "SE\r\n"},
      {records[2], "S5\r\n"},
      // The program reads no answer to an end record: none is sent.
      {records[records.size() - 1], ""},
  };
  for (const Case& c : cases) {
    SendText(c.record);
    // An empty reply gets only 300 ms, since a silent answer can show only by a time-out.
    EXPECT_EQ(c.reply.empty() ? AwaitReply(300) : AwaitReply(), c.reply) << c.record;
  }
}

struct ReplyOption {
  std::vector<std::string> args;
  std::string reply;
};

class SimReplyOptionTest : public SimTest, public ::testing::WithParamInterface<ReplyOption> {};

// The extra arguments of each case follow the fixed ones.
TEST_P(SimReplyOptionTest, ForcedReplies) {
  std::vector<std::string> args = {"--seconds", "4", "--baud", "38400"};
  for (const std::string& a : GetParam().args) args.push_back(a);
  // A second-generation upload starts without the flash update, at the upload rate.
  Start(args, FlashTransfer::kUploadBaud);
  // A navigation frame at this rate shows that both sides agree before the record is sent.
  ASSERT_GE(AwaitFrame(2), 0);
  const auto records = srecord_writer::ImageRecords('1', 0, srecord_writer::Pattern(8), 8);
  SendText(records[1]);
  // A silent simulator gives "" once 800 ms have passed.
  EXPECT_EQ(AwaitReply(800), GetParam().reply);
}

INSTANTIATE_TEST_SUITE_P(Replies, SimReplyOptionTest,
                         ::testing::Values(ReplyOption{{}, "S5\r\n"},
                                           ReplyOption{{"--srec-reply", "SE"}, "SE\r\n"},
                                           ReplyOption{{"--srec-silent"}, ""}));

TEST_F(SimTest, CountFileMatchesTheFramesReceived) {
  TempDir dir;
  const std::string counts = dir.File("counts.txt");
  Start({"--seconds", "2.5", "--count-file", counts, "--ok-to-send"});
  // Reads until the simulator ends after 2.5 s and the port fails, or until 4 s have passed.
  ReadUntil([] { return false; }, 4000);  // until the simulator ends and the port fails
  ASSERT_EQ(sim_->Wait(), 0);
  std::map<std::string, long> values;
  std::istringstream in(TempDir::Read(counts));
  std::string line;
  // Lines without '=' are skipped; a value that is not a number makes stol throw.
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = std::stol(line.substr(eq + 1));
  }
  ASSERT_TRUE(values.count("frames"));
  EXPECT_GT(values["frames"], 10);
  // Every frame the simulator counted must have reached the host.
  EXPECT_EQ(values["frames"], static_cast<long>(got_.frames.size()));
  // OK-to-send goes off before each burst and on after it.
  std::vector<uint8_t> flags;
  // Byte 1 of id 18 is the flag; bursts are expected to give 0, 1, 0, 1 and so on.
  for (const auto& f : got_.Of(18)) flags.push_back(f[1]);
  // Opening the port drops what came before, so a first flag of 1 belongs to a burst whose 0 was
  // lost.
  if (!flags.empty() && flags[0] == 1) flags.erase(flags.begin());  // first burst cut
  ASSERT_GE(flags.size(), 2u);
  for (size_t i = 0; i < flags.size(); ++i) EXPECT_EQ(flags[i], i % 2 == 0 ? 0 : 1) << i;
}

TEST_F(SimTest, ChecksumFaultsReachTheHostAsChecksumErrors) {
  TempDir dir;
  const std::string counts = dir.File("counts.txt");
  // A fraction of 1 makes every frame fail its check.
  Start({"--seconds", "2", "--count-file", counts, "--checksum-errors", "1"});
  ReadUntil([] { return false; }, 3500);
  ASSERT_EQ(sim_->Wait(), 0);
  EXPECT_EQ(got_.frames.size(), 0u);
  EXPECT_GT(got_.checksumErrors, 5);
  // The simulator's bad_checksum count must equal the count the host saw.
  EXPECT_NE(TempDir::Read(counts).find("bad_checksum=" + std::to_string(got_.checksumErrors)),
            std::string::npos);
}

TEST_F(SimTest, UnplugAndComeBackUnderTheSameName) {
  TempDir dir;
  const std::string link = dir.File("gps");
  // Every wait is on a condition with a deadline far beyond what a loaded machine needs.
  // Opening the port drops what came before, so the unplug leaves several bursts to
  // see first.
  Start({"--seconds", "120", "--link", link, "--unplug-after", "4", "--unplug-for", "0.5"});
  // With --link, the printed path is the link name and not the device.
  EXPECT_EQ(sim_->path(), link);
  ASSERT_GE(AwaitFrame(2, 20000), 0);
  // The device is expected to fail once the simulator unplugs it, after about 4 s of output.
  ASSERT_TRUE(PortFails(30000));
  // The name is gone before the device fails, and is back once it is plugged in again.
  port_.Close();
  const auto end = Steady::now() + std::chrono::seconds(30);
  while (LinkTarget(link).empty() && Steady::now() < end) usleep(10000);
  ASSERT_FALSE(LinkTarget(link).empty());
  ASSERT_EQ(port_.Open(link, 19200), "");
  got_.Clear();
  // A fresh framer keeps bytes from before the unplug out of the new frames.
  framer_ = FrameReceiver();
  EXPECT_GE(AwaitFrame(2, 30000), 0);
}

// --link never takes a path that is not its own: the simulator refuses to start, says
// which path and why, and leaves what was there as it was.
TEST(SimLinkTest, RefusesPathsThatAreNotItsOwn) {
  // The cases are a plain file, a directory, a symlink to that file, and a path whose folders do
  // not exist.
  TempDir dir;
  const std::string file = dir.Write("gps", "the user's own file\n");
  const std::string folder = dir.File("folder");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string foreign = dir.File("foreign");
  ASSERT_EQ(symlink(file.c_str(), foreign.c_str()), 0);
  const std::string missing = dir.File("no/such/folder/gps");
  struct Case {
    std::string path;
    std::string message;
  } cases[] = {
      {file, file + " already exists and is not a link this simulator made"},
      {folder, folder + " already exists and is not a link this simulator made"},
      {foreign, foreign + " already exists and is not a link this simulator made"},
      {missing, "cannot make the link " + missing + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string notes = dir.File("notes.txt");
    // SimChild truncates notes.txt on every start, so each case reads only its own output.
    SimChild sim({"--seconds", "30", "--link", c.path}, notes, 10000);
    EXPECT_EQ(sim.path(), "");
    EXPECT_EQ(sim.Wait(), 1);
    // rfind at 0 tests that the notes start with the message.
    EXPECT_EQ(TempDir::Read(notes).rfind("corvane-sim: " + c.message, 0), 0u)
        << TempDir::Read(notes);
  }
  // After every refusal, the file, the folder and the foreign link must be exactly as they were.
  EXPECT_EQ(TempDir::Read(file), "the user's own file\n");
  struct stat info {};
  ASSERT_EQ(lstat(folder.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  ASSERT_EQ(lstat(foreign.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
}

TEST(SimLinkTest, ASecondSimulatorLeavesTheFirstOnesLinkAlone) {
  TempDir dir;
  const std::string link = dir.File("gps");
  SimChild first({"--seconds", "60", "--link", link}, "/dev/null", 10000);
  ASSERT_EQ(first.path(), link);
  const std::string device = LinkTarget(link);
  // The link must point at a pseudo-terminal under /dev/pts/.
  ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u);
  {
    // The second simulator runs in its own scope, so it ends before the link is checked.
    SimChild second({"--seconds", "60", "--link", link}, dir.File("notes.txt"), 10000);
    EXPECT_EQ(second.path(), "");
    EXPECT_EQ(second.Wait(), 1);
  }
  EXPECT_EQ(LinkTarget(link), device);
  first.Stop();
  // Stopping the first simulator removes its link.
  EXPECT_EQ(LinkTarget(link), "");
}

TEST(SimLinkTest, ALinkRepointedBySomeoneElseIsNotRemoved) {
  TempDir dir;
  const std::string link = dir.File("gps");
  SimChild sim({"--seconds", "60", "--link", link}, "/dev/null", 10000);
  ASSERT_EQ(sim.path(), link);
  // Someone else's link now stands at the name.
  const std::string theirs = dir.File("theirs");
  ASSERT_EQ(symlink("/dev/null", theirs.c_str()), 0);
  // rename replaces the simulator's link with another at the same name in one step.
  ASSERT_EQ(rename(theirs.c_str(), link.c_str()), 0);
  sim.Stop();
  // The simulator must remove only a link that still points at its own device.
  EXPECT_EQ(LinkTarget(link), "/dev/null");
}

TEST(SimLinkTest, ALinkLeftByAKilledSimulatorIsTakenOver) {
  TempDir dir;
  const std::string link = dir.File("gps");
  // A link to a pseudo-terminal that the test expects not to exist stands in for one left by a
  // killed simulator.
  ASSERT_EQ(symlink("/dev/pts/987654", link.c_str()), 0);
  SimChild sim({"--seconds", "60", "--link", link}, "/dev/null", 10000);
  ASSERT_EQ(sim.path(), link);
  EXPECT_EQ(LinkTarget(link).rfind("/dev/pts/", 0), 0u);
  // The simulator re-points the name at its own device.
  EXPECT_NE(LinkTarget(link), "/dev/pts/987654");
}

}  // namespace
