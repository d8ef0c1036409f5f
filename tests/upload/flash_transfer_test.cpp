/*
 * Drives FlashTransfer end to end over a pseudo-terminal: a ScriptedReceiver on the far side
 * records the S-record lines, flash-update frame and binary loader bytes it is sent and answers by
 * script, while a WatchedPort can inject port faults and a FakeTimeWaiter runs fake time and
 * snapshots the status at each pause. The fixture writes generated S-record images to a temporary
 * directory and points the settings at them. Run starts the receiver, starts the transfer, joins
 * its worker and takes the final status. The tests cover each upload route, progress text,
 * rejection, timeouts, stop requests, bad or missing files, port failures and draining before a
 * purge.
 */
#include "upload/flash_transfer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "srecord_writer.h"
#include "temp_dir.h"
#include "tool_made_srecords.h"
#include "upload_test_rig.h"

namespace {

using Fault = WatchedPort::Fault;
using Texts = std::pair<std::string, std::string>;  // status line, progress line

// Message box texts the transfer reports; tests compare them exactly and in order.
const char kFinished[] = "Finished uploading target software";
const char kBadTransfer[] = "Error.. Bad S-record transfer.. Try Upload again.";
const char kTargetFailed[] = "Error.. Incorrect upload of target file";

class FlashTransferTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pty.Open(), "");
    // Before each purge the fixture waits until the receiver has consumed everything written, so
    // the purge cannot discard output the receiver has yet to read.
    port.beforePurge = [this] { receiver.WaitConsumed(port.written); };
    // Every pause of the waiter stores the status and progress lines shown at that moment;
    // Paused() later searches these pairs.
    waiter.onPause = [this] {
      FlashTransfer::Status s = Take();
      pauses.push_back(Texts(s.statusText, s.progressText));
    };
    // Four images of different sizes, addresses and record types, so a file sent on the wrong step
    // shows up as wrong lines. The target has 200 bytes in 24-byte records: nine data records, so
    // with S0, S5 and S7 the file has 12 lines.
    bootLoaderLines = srecord_writer::ImageRecords('1', 0x0000, srecord_writer::Pattern(40, 3), 16);
    bootLines = srecord_writer::ImageRecords('2', 0x10000, srecord_writer::Pattern(50, 5), 16);
    loaderLines = srecord_writer::ImageRecords('1', 0x8000, srecord_writer::Pattern(64, 7), 32);
    targetLines =
        srecord_writer::ImageRecords('3', 0x20000, srecord_writer::Pattern(200, 9), 24, '7');
    // A 100-byte binary loader: eight set bytes followed by 92 filler bytes.
    loaderBinary = std::string("\x01\x00\x53\xA0\xB3\xFF\x0A\x0D", 8) + std::string(92, 'x');
    settings.portName = pty.PortPath();
    settings.bootLoaderFile = dir.Write("boot_loader.s", srecord_writer::Join(bootLoaderLines));
    settings.bootFile = dir.Write("boot.s", srecord_writer::Join(bootLines));
    settings.targetLoaderFile = dir.Write("target_loader.s", srecord_writer::Join(loaderLines));
    settings.targetFile = dir.Write("target.s3", srecord_writer::Join(targetLines));
  }

  // The snapshot as the dialog's timer takes it; message boxes are collected on the way.
  FlashTransfer::Status Take() {
    // Snapshot hands the collected messages over, so they are accumulated here; seenMutex is
    // needed because Take runs from the waiter's pause hook and from script answers as well as
    // from the test thread.
    FlashTransfer::Status s = transfer.Snapshot();
    std::lock_guard<std::mutex> lock(seenMutex);
    messages.insert(messages.end(), s.messages.begin(), s.messages.end());
    return s;
  }

  // Second generation, target only: the shortest road to the target records.
  void TargetOnly() {
    // The absent target loader file shows that this route never opens it; with a first-generation
    // route a missing loader is refused.
    settings.secondGeneration = true;
    settings.targetOnly = true;
    settings.targetLoaderFile = dir.File("missing.bin");
  }

  void Run(ScriptedReceiver::Script script) {
    // The receiver starts first so the scripted side is ready before the worker's first write; the
    // Take after Join gathers the messages posted at the end.
    receiver.Start(std::move(script));
    ASSERT_EQ(transfer.Start(settings), "");
    transfer.Join();
    receiver.Stop();
    final = Take();
  }

  ScriptedReceiver::Script NoFlash() {
    ScriptedReceiver::Script script;
    // For routes on which the transfer sends no flash-update frame.
    script.flashFrame = false;
    return script;
  }

  std::string Flash() const {
    return std::string(FlashTransfer::kFlashUpdateFrame.begin(),
                       FlashTransfer::kFlashUpdateFrame.end());
  }

  // Whether any pause showed exactly this status and progress pair.
  bool Paused(const Texts& texts) const {
    for (const Texts& t : pauses) {
      if (t == texts) return true;
    }
    return false;
  }

  TempDir dir;
  PseudoTerminal pty;
  FakeClock clock;
  WatchedPort port;
  ScriptedReceiver receiver{pty};
  FakeTimeWaiter waiter{clock, port, &receiver};
  FlashTransfer transfer{port, clock, &waiter};

  FlashTransfer::Settings settings;
  std::vector<std::string> bootLoaderLines, bootLines, loaderLines, targetLines;
  std::string loaderBinary;
  std::mutex seenMutex;
  std::vector<std::string> messages;
  std::vector<Texts> pauses;  // worker only until joined
  FlashTransfer::Status final;
};

// Builds a fresh vector, so one of the parts may be the very vector the result is then assigned
// to, as with Concat({&expected, ...}).
std::vector<std::string> Concat(std::initializer_list<const std::vector<std::string>*> parts) {
  std::vector<std::string> all;
  for (auto* p : parts) all.insert(all.end(), p->begin(), p->end());
  return all;
}

// Idle means not running, no pending stop and both text lines cleared.
void ExpectIdle(const FlashTransfer::Status& s) {
  EXPECT_FALSE(s.running);
  EXPECT_FALSE(s.stopRequested);
  EXPECT_EQ(s.statusText, "");
  EXPECT_EQ(s.progressText, "");
}

struct RouteCase {
  const char* name;
  bool updateBoot;
  bool secondGeneration;
  const char* reply;
};

class FlashTransferRouteTest : public FlashTransferTest,
                               public testing::WithParamInterface<RouteCase> {};

// Every road through the worker ends with the receiver holding exactly the files' lines.
TEST_P(FlashTransferRouteTest, DeliversEveryFileInOrderAndFinishes) {
  const RouteCase& c = GetParam();
  settings.updateBoot = c.updateBoot;
  settings.secondGeneration = c.secondGeneration;
  // Second generation sends the target loader as a binary file rather than S-records.
  if (c.secondGeneration) settings.targetLoaderFile = dir.Write("loader.bin", loaderBinary);
  ScriptedReceiver::Script script;
  script.flashFrame = !c.secondGeneration;
  script.binaryLength = c.secondGeneration ? static_cast<long>(loaderBinary.size()) : -1;
  const std::string reply = c.reply;
  script.answer = [reply](size_t, const std::string&) { return reply; };
  Run(script);

  // Expected lines: boot loader and boot only on first generation with updateBoot, the target
  // loader records only on first generation, then always the target.
  std::vector<std::string> expected;
  if (c.updateBoot && !c.secondGeneration) expected = Concat({&bootLoaderLines, &bootLines});
  if (!c.secondGeneration) expected = Concat({&expected, &loaderLines});
  expected = Concat({&expected, &targetLines});
  EXPECT_EQ(receiver.records, expected);
  EXPECT_EQ(receiver.flashFrame, c.secondGeneration ? "" : Flash());
  if (c.secondGeneration) {
    // The binary loader goes out as a six-byte header, the file's bytes, then four zero bytes.
    const std::string header("\x53\x00\x00\x00\x00\x64", 6);
    EXPECT_EQ(receiver.binary, header + loaderBinary + std::string(4, '\0'));
    EXPECT_TRUE(Paused({"Finished transmitting target loader s-records", "100%"}));
  } else {
    EXPECT_TRUE(Paused({"Flash Update acknowledged", ""}));
    EXPECT_TRUE(Paused({"Finished transmitting target loader s-records", "100%"}));
  }
  if (c.updateBoot && !c.secondGeneration) {
    EXPECT_TRUE(Paused({"Finished transmitting boot loader s-records", "100%"}));
    EXPECT_TRUE(Paused({"Finished transmitting boot s-records", "100%"}));
  }
  // The first record must arrive at the upload speed, and the port speed was set exactly twice:
  // the configured baud, then kUploadBaud.
  EXPECT_EQ(receiver.speedAtFirstRecord, FlashTransfer::kUploadBaud);
  EXPECT_EQ(port.bauds, (std::vector<int>{settings.baud, FlashTransfer::kUploadBaud}));
  EXPECT_EQ(messages, std::vector<std::string>{kFinished});
  ExpectIdle(final);
  // Every route closes the port when it finishes.
  EXPECT_FALSE(port.IsOpen());
}

// ChatterBeforeTheVerdict checks that lines without a verdict before S5 are skipped;
// BootIgnoredOnSecondGeneration expects no boot files even though updateBoot is set.
INSTANTIATE_TEST_SUITE_P(
    Routes, FlashTransferRouteTest,
    testing::Values(RouteCase{"TargetLoaderAndTarget", false, false, "S5\r\n"},
                    RouteCase{"AcknowledgedWithA", false, false, "SA\r\n"},
                    RouteCase{"BootToo", true, false, "S5\r\n"},
                    RouteCase{"ChatterBeforeTheVerdict", false, false, "$GPGGA,1\r\nok\r\nS5\r\n"},
                    RouteCase{"BinaryLoader", false, true, "S5\r\n"},
                    RouteCase{"BootIgnoredOnSecondGeneration", true, true, "SA\r\n"}),
    [](const testing::TestParamInfo<RouteCase>& info) { return info.param.name; });

TEST_F(FlashTransferTest, TargetOnlyOpensAndSendsNothingButTheTarget) {
  TargetOnly();
  Run(NoFlash());
  EXPECT_EQ(receiver.records, targetLines);
  EXPECT_EQ(receiver.binary, "");
  EXPECT_EQ(messages, std::vector<std::string>{kFinished});
}

// Each record arrives after the progress of the ones before it was shown.
TEST_F(FlashTransferTest, ShowsTheGrowingPercentageOfTheFileSent) {
  TargetOnly();
  std::vector<Texts> seen;
  ScriptedReceiver::Script script = NoFlash();
  script.answer = [&](size_t, const std::string&) {
    // Taken while the receiver answers record i, so the status shows the progress after the
    // records before it.
    FlashTransfer::Status s = Take();
    seen.push_back({s.statusText, s.progressText});
    return std::string("S5\r\n");
  };
  Run(script);

  const std::string file = srecord_writer::Join(targetLines);
  uint64_t sent = 0;
  // The end record's answer is not checked. Progress is sent*100/file size with integer division:
  // the 592-byte target file gives 0% at the S0, 20*100/592 = 3% at the first data record and
  // 84*100/592 = 14% at the second.
  for (size_t i = 0; i + 1 < targetLines.size(); ++i) {
    ASSERT_LT(i, seen.size());
    EXPECT_EQ(seen[i].first, "Transmitting target s-records..");
    EXPECT_EQ(seen[i].second, std::to_string(sent * 100 / file.size()) + "%") << "record " << i;
    sent += targetLines[i].size();
  }
  EXPECT_EQ(seen.front().second, "0%");
  EXPECT_EQ(messages, std::vector<std::string>{kFinished});
}

TEST_F(FlashTransferTest, RejectedRecordEndsTheTransferThere) {
  TargetOnly();
  ScriptedReceiver::Script script = NoFlash();
  // Index 3 is the fourth record sent; rejecting it leaves four records delivered and two
  // messages, the rejection then the target failure.
  script.answer = [](size_t index, const std::string&) {
    return std::string(index == 3 ? "SE\r\n" : "S5\r\n");
  };
  Run(script);
  EXPECT_EQ(receiver.records,
            std::vector<std::string>(targetLines.begin(), targetLines.begin() + 4));
  EXPECT_EQ(messages, (std::vector<std::string>{kBadTransfer, kTargetFailed}));
  ExpectIdle(final);
}

TEST_F(FlashTransferTest, SilentReceiverTimesOutTheBootLoaderAfterTwentySeconds) {
  // With no valid target and updateBoot set, the boot loader is the first file sent.
  settings.validTarget = false;
  settings.updateBoot = true;
  ScriptedReceiver::Script script = NoFlash();
  // An empty answer leaves the receiver silent, so the first record's reply times out.
  script.answer = [](size_t, const std::string&) { return std::string(); };
  const uint64_t start = clock.nowMs;
  Run(script);
  EXPECT_EQ(receiver.records, std::vector<std::string>{bootLoaderLines[0]});
  EXPECT_EQ(messages, (std::vector<std::string>{"Error.. Timeout in receiving from UART",
                                                "Error.. Incorrect upload of boot loader file"}));
  // Three seconds before the boot loader, then more than twenty for its first record.
  const uint64_t elapsed = clock.nowMs - start;
  // Three fake seconds before the boot loader plus more than twenty for its first record puts the
  // total between 23 and 24 seconds.
  EXPECT_GT(elapsed, 23000u);
  EXPECT_LE(elapsed, 24000u);
}

struct FlashReplyCase {
  const char* name;
  const char* reply;
  std::vector<std::string> messages;
  const char* status;  // shown after the flash update when the transfer goes on
};

class FlashUpdateReplyTest : public FlashTransferTest,
                             public testing::WithParamInterface<FlashReplyCase> {};

TEST_P(FlashUpdateReplyTest, DecidesWhetherTheUploadGoesOn) {
  const FlashReplyCase& c = GetParam();
  ScriptedReceiver::Script script;
  // Only the reply to the flash-update frame varies; records are answered by the default script.
  script.flashReply = c.reply;
  const uint64_t start = clock.nowMs;
  Run(script);
  EXPECT_EQ(receiver.flashFrame, Flash());
  EXPECT_EQ(messages, c.messages);
  // A null status marks the case where the upload stops after the flash update and no records are
  // sent.
  if (c.status) {
    EXPECT_TRUE(Paused({c.status, ""}));
    EXPECT_EQ(receiver.records, Concat({&loaderLines, &targetLines}));
  } else {
    EXPECT_TRUE(receiver.records.empty());
  }
  // Silence is waited out for more than five fake seconds before the transfer goes on.
  if (std::string(c.reply).empty()) {
    EXPECT_GT(clock.nowMs - start, 5000u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, FlashUpdateReplyTest,
    testing::Values(
        FlashReplyCase{"Acknowledged", "S5\r\n", {kFinished}, "Flash Update acknowledged"},
        FlashReplyCase{"Silent", "", {kFinished}, "Flash Update not acknowledged"},
        FlashReplyCase{"Rejected",
                       "SE\r\n",
                       {kBadTransfer, "Error.. Flash Update not acknowledged"},
                       nullptr}),
    [](const testing::TestParamInfo<FlashReplyCase>& info) { return info.param.name; });

TEST_F(FlashTransferTest, StopRequestEndsAfterTheRecordInFlightWithoutAMessage) {
  TargetOnly();
  bool stopSeen = false;
  ScriptedReceiver::Script script = NoFlash();
  // Stops while the fourth record is answered; that record still completes, so exactly four are
  // delivered.
  script.answer = [&](size_t index, const std::string&) {
    if (index == 3) {
      transfer.RequestStop();
      // Confirms the request is visible in the status while the worker still runs.
      stopSeen = Take().stopRequested;
    }
    return std::string("S5\r\n");
  };
  Run(script);
  EXPECT_TRUE(stopSeen);
  EXPECT_EQ(receiver.records,
            std::vector<std::string>(targetLines.begin(), targetLines.begin() + 4));
  EXPECT_TRUE(messages.empty());
  ExpectIdle(final);
  // The status is still marked changed after the stop, though no message was posted.
  EXPECT_TRUE(final.dirty);
  EXPECT_FALSE(port.IsOpen());
}

TEST_F(FlashTransferTest, StopRequestInterruptsTheBinaryLoader) {
  settings.secondGeneration = true;
  settings.targetLoaderFile = dir.Write("loader.bin", loaderBinary);
  // Stopping at the first pause, before the binary loader is written, means no records follow.
  waiter.onPause = [this] { transfer.RequestStop(); };  // during the wait before the loader
  Run(NoFlash());
  EXPECT_EQ(receiver.records.size(), 0u);
  EXPECT_TRUE(messages.empty());
  ExpectIdle(final);
}

struct GoodFileCase {
  const char* name;
  char dataType;
  char endType;
  const char* eol;
};

class FlashTransferGoodFileTest : public FlashTransferTest,
                                  public testing::WithParamInterface<GoodFileCase> {};

// Whatever line ends the file has, the loader gets every record up to the end record
// with CR LF, and the progress ends at 100%.
TEST_P(FlashTransferGoodFileTest, SendsEveryRecordWithCrLf) {
  const GoodFileCase& c = GetParam();
  TargetOnly();
  const auto image = srecord_writer::Pattern(90, 4);
  // The file under test uses the case's line end; the expected lines are rebuilt with the default
  // CR LF.
  const auto lines = srecord_writer::ImageRecords(c.dataType, 0x30000, image, 32, c.endType, c.eol);
  settings.targetFile = dir.Write("target.s", srecord_writer::Join(lines));
  Run(NoFlash());
  EXPECT_EQ(receiver.records,
            srecord_writer::ImageRecords(c.dataType, 0x30000, image, 32, c.endType));
  EXPECT_EQ(messages, std::vector<std::string>{kFinished});
  ExpectIdle(final);
}

INSTANTIATE_TEST_SUITE_P(Files, FlashTransferGoodFileTest,
                         testing::Values(GoodFileCase{"S2EndingWithS8", '2', '8', "\r\n"},
                                         GoodFileCase{"S2EndingWithS8Lf", '2', '8', "\n"},
                                         GoodFileCase{"S3EndingWithS7Lf", '3', '7', "\n"},
                                         GoodFileCase{"S1EndingWithS9Lf", '1', '9', "\n"}),
                         [](const testing::TestParamInfo<GoodFileCase>& info) {
                           return info.param.name;
                         });

// A file made by srec_cat (LF) or objcopy (CR LF) reaches the loader record by record as
// the file holds them, each ending in CR LF.
TEST_F(FlashTransferTest, SendsFilesMadeByLinuxTools) {
  const tool_made::Tool tools[] = {{"srec_cat", "srec_cat", tool_made::SrecCat},
                                   {"objcopy", "objcopy", tool_made::Objcopy}};
  TargetOnly();
  int runs = 0;
  for (const tool_made::Tool& tool : tools) {
    // Each tool is tried only when its program is installed; the test is skipped only if neither
    // is.
    if (!tool_made::Installed(tool.program)) continue;
    settings.targetFile = tool_made::Make(dir, tool, srecord_writer::Pattern(200, 2), 0x24000);
    ASSERT_FALSE(settings.targetFile.empty()) << tool.name;
    std::vector<std::string> expected;
    std::string text = TempDir::Read(settings.targetFile);
    // Splits the file on LF, drops a CR before it and adds CR LF back, because the loader receives
    // every record ending in CR LF.
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find('\n', at);
      std::string line = text.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      expected.push_back(line + "\r\n");
      at = end + 1;
    }
    Run(NoFlash());
    ++runs;
    EXPECT_EQ(receiver.records, expected) << tool.name;
    EXPECT_EQ(messages.back(), kFinished) << tool.name;
  }
  if (runs == 0) GTEST_SKIP() << "neither srec_cat nor objcopy is installed";
}

struct BadFileCase {
  const char* name;
  std::string FlashTransfer::Settings::*file;
  std::string content;
  const char* message;  // the start of the refusal
};

class FlashTransferBadFileTest : public FlashTransferTest,
                                 public testing::WithParamInterface<BadFileCase> {};

// A bad file is refused with its line and reason before the port is even opened: the
// receiver never leaves its old software.
TEST_P(FlashTransferBadFileTest, RefusesBeforeTouchingTheReceiver) {
  const BadFileCase& c = GetParam();
  settings.updateBoot = true;
  // The member pointer picks which of the four file settings gets the bad content.
  settings.*c.file = dir.Write("bad.s", c.content);
  const std::string error = transfer.Start(settings);
  // rfind with position 0 checks that the error starts with the expected refusal.
  EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  EXPECT_NE(error.find(dir.File("bad.s")), std::string::npos) << error;
  // The refusal names the file and, on a following line, the line number at fault.
  EXPECT_NE(error.find("\nline "), std::string::npos) << error;
  // No baud change, write or open happened: the file was refused before the port was touched.
  EXPECT_TRUE(port.bauds.empty());
  EXPECT_TRUE(port.writeSizes.empty());
  EXPECT_FALSE(port.IsOpen());
  ExpectIdle(Take());
  EXPECT_TRUE(messages.empty());
}

// Drops the final S9, leaving the header, data and S5 records with no end record.
std::string NoEnd() {
  auto lines = srecord_writer::ImageRecords('1', 0, srecord_writer::Pattern(40), 16);
  lines.pop_back();
  return srecord_writer::Join(lines);
}

std::string BadChecksum() {
  auto lines = srecord_writer::ImageRecords('2', 0x10000, srecord_writer::Pattern(40), 16);
  lines[2][10] = lines[2][10] == '0' ? '1' : '0';
  return srecord_writer::Join(lines);
}

using S = FlashTransfer::Settings;

INSTANTIATE_TEST_SUITE_P(
    Files, FlashTransferBadFileTest,
    testing::Values(BadFileCase{"EmptyTarget", &S::targetFile, "",
                                "Error.. Bad target file, nothing was sent"},
                    BadFileCase{"GarbageTarget", &S::targetFile,
                                std::string("\x7f"
                                            "ELF\0\x01\n",
                                            7),
                                "Error.. Bad target file, nothing was sent"},
                    BadFileCase{"TargetWithoutEnd", &S::targetFile, NoEnd(),
                                "Error.. Bad target file, nothing was sent"},
                    BadFileCase{"BootLoaderChecksum", &S::bootLoaderFile, BadChecksum(),
                                "Error.. Bad boot loader file, nothing was sent"},
                    BadFileCase{"BootChecksum", &S::bootFile, BadChecksum(),
                                "Error.. Bad boot file, nothing was sent"},
                    BadFileCase{"TargetLoaderWithoutEnd", &S::targetLoaderFile, NoEnd(),
                                "Error.. Bad target loader file, nothing was sent"}),
    [](const testing::TestParamInfo<BadFileCase>& info) { return info.param.name; });

TEST_F(FlashTransferTest, RefusalNamesTheLineAndTheReason) {
  TargetOnly();
  settings.targetFile = dir.Write("bad.s", BadChecksum());
  const std::string error = transfer.Start(settings);
  EXPECT_NE(error.find("\nline 3: checksum does not match"), std::string::npos) << error;
}

struct FaultCase {
  const char* name;
  Fault fault;
  int atWrite;
  bool targetOnly;
  std::vector<std::string> messages;
};

class FlashTransferFaultTest : public FlashTransferTest,
                               public testing::WithParamInterface<FaultCase> {};

TEST_P(FlashTransferFaultTest, ReportsThePortFailureThenTheStep) {
  const FaultCase& c = GetParam();
  if (c.targetOnly) TargetOnly();
  // The binary loader case needs the second-generation route so the faulting write falls among the
  // loader's bytes.
  if (c.name == std::string("BinaryLoaderByte")) {
    settings.secondGeneration = true;
    settings.targetLoaderFile = dir.Write("loader.bin", loaderBinary);
  }
  port.fault = c.fault;
  port.faultAtWrite = c.atWrite;
  ScriptedReceiver::Script script;
  // The flash frame is expected only on first generation and only when writes do not fail.
  script.flashFrame = !settings.secondGeneration && c.fault != Fault::kWriteFails;
  // A length beyond the loader's 100 bytes keeps the receiver from ever considering the binary
  // complete.
  if (c.name == std::string("BinaryLoaderByte")) script.binaryLength = 1000;  // never complete
  Run(script);
  EXPECT_EQ(messages, c.messages);
  ExpectIdle(final);
  EXPECT_FALSE(port.IsOpen());
}

const char kCannotTransmit[] = "Error.. Cannot transmit to UART";
const char kCannotReceive[] = "Error.. Cannot receive from UART";

// Each case names the port failure first, then the step that failed, except for the flash update
// and baud change, which report one message each.
INSTANTIATE_TEST_SUITE_P(
    Faults, FlashTransferFaultTest,
    testing::Values(
        FaultCase{
            "FlashWrite", Fault::kWriteFails, 0, false, {"Error.. Flash Update not acknowledged"}},
        FaultCase{"SetBaud",
                  Fault::kSetBaud,
                  0,
                  true,
                  {"Error.. Cannot change UART baud rate to 38400 for uploading"}},
        FaultCase{"RecordWrite", Fault::kWriteFails, 1, true, {kCannotTransmit, kTargetFailed}},
        FaultCase{"ShortRecordWrite",
                  Fault::kWriteShort,
                  2,
                  true,
                  {"Error.. Incorrect transmission to UART", kTargetFailed}},
        FaultCase{"BinaryLoaderByte",
                  Fault::kWriteFails,
                  5,
                  false,
                  {kCannotTransmit, "Error.. Incorrect upload of target loader file"}},
        FaultCase{"ReplyWaiting", Fault::kWaitingFails, 0, true, {kCannotReceive, kTargetFailed}},
        FaultCase{"ReplyTooLong",
                  Fault::kReadTooMuch,
                  0,
                  true,
                  {"Error.. Incorrect reception from UART", kTargetFailed}}),
    [](const testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

TEST_F(FlashTransferTest, PreparationFailuresNameTheFirstFileMissing) {
  settings.updateBoot = true;
  struct Case {
    std::string FlashTransfer::Settings::*file;
    const char* error;
  } cases[] = {
      {&FlashTransfer::Settings::bootLoaderFile, "Error.. Cannot open boot loader file"},
      {&FlashTransfer::Settings::bootFile, "Error.. Cannot open boot file"},
      {&FlashTransfer::Settings::targetLoaderFile, "Error.. Cannot open target loader file"},
      {&FlashTransfer::Settings::targetFile, "Error.. Cannot open target file"},
  };
  // Each case has one missing file; the refusal names it, leaves the transfer idle and marks the
  // status changed exactly once.
  for (const Case& c : cases) {
    FlashTransfer::Settings s = settings;
    s.*c.file = dir.File("absent.s");
    EXPECT_EQ(transfer.Start(s), c.error);
    FlashTransfer::Status status = Take();
    ExpectIdle(status);
    EXPECT_TRUE(status.dirty);
    EXPECT_FALSE(Take().dirty);  // handed over once
  }
  FlashTransfer::Settings s = settings;
  s.portName = dir.File("no-such-port");
  const std::string error = transfer.Start(s);
  // Only the first line is compared, since the port error may carry more lines after it.
  EXPECT_EQ(error.substr(0, error.find('\n')), "Error.. Cannot create UART handle");
  EXPECT_FALSE(port.IsOpen());
  EXPECT_TRUE(messages.empty());
}

TEST_F(FlashTransferTest, StopRequestWhileIdleIsForgotten) {
  // A stop request while nothing runs is dropped, so the following upload runs to its end.
  transfer.RequestStop();
  EXPECT_FALSE(Take().stopRequested);
  TargetOnly();
  Run(NoFlash());
  EXPECT_EQ(receiver.records, targetLines);
}

TEST_F(FlashTransferTest, SecondUploadRunsOnTheSameTransfer) {
  TargetOnly();
  Run(NoFlash());
  // The same transfer object runs a second upload after the first has been joined.
  Run(NoFlash());
  EXPECT_EQ(receiver.records, targetLines);
  EXPECT_EQ(messages, (std::vector<std::string>{kFinished, kFinished}));
}

// The end record must not be purged away while it still waits to go out.
TEST_F(FlashTransferTest, LetsTheLastBytesLeaveBeforePurging) {
  TargetOnly();
  std::vector<int> queuedAtPurge;
  // Records how many bytes were still queued for output when the purge began.
  port.beforePurge = [&] {
    queuedAtPurge.push_back(port.bytesWaitingOut);
    receiver.WaitConsumed(port.written);
  };
  port.bytesWaitingOut = 3;
  const uint64_t start = clock.nowMs;
  Run(NoFlash());
  EXPECT_EQ(queuedAtPurge, std::vector<int>{0});
  EXPECT_EQ(receiver.records, targetLines);
  // One fake second before the target plus three drain steps of at least ten fake milliseconds
  // each, one per queued byte.
  EXPECT_GE(clock.nowMs - start, 1001u + 30u);  // the second before the target, three drain steps

  // An output queue that never empties holds the close up for a second only.
  port.bytesWaitingOut = 1 << 30;
  const uint64_t again = clock.nowMs;
  Run(NoFlash());
  EXPECT_EQ(messages, (std::vector<std::string>{kFinished, kFinished}));
  // The drain gives up after about one fake second, so the close is bounded even when the output
  // queue never empties.
  EXPECT_LE(clock.nowMs - again, 1001u + 1000u + 10u);
}

}  // namespace
