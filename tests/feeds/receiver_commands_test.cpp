/*
 * Tests ReceiverCommands and CollectionFiles. A table of commands, each run on a fresh fixture,
 * checks the exact framed payloads written and the single 20 ms drain. Further tests check that
 * nothing goes out unless the feed reads an open serial port, that held output leaves with the
 * next command, and that refused low-power duty cycles bring the dialog back. Others check that a
 * UART reconfiguration moves the host port, and that almanac and ephemeris save files are written
 * from the receiver's answers and load back to the same words.
 */
#include "feeds/receiver_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/almanac_files.h"
#include "feeds/collection_files.h"
#include "protocol/program_state.h"
#include "protocol/receiver_message_encoder.h"
#include "serial_command_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct CommandsFixture : SerialCommandFixture {
  ReceiverCommands commands{*feed, core->context, clock};
};

// Joins the framed payloads in order, as they must appear on the wire.
std::string Frames(const std::vector<Bytes>& payloads) {
  std::string out;
  for (const Bytes& p : payloads) out += FrameOf(p);
  return out;
}

struct CommandCase {
  const char* name;
  int generation;
  std::function<void(ReceiverCommands&)> send;
  std::vector<Bytes> payloads;  // what the receiver must see, in order
};

// Builds the table afresh for each caller; the [=] lambdas hold their own copies of these inputs.
std::vector<CommandCase> CommandCases() {
  NavigationInitialization stored;
  stored.x = 0x01020304;
  stored.y = -1;
  stored.z = 5;
  stored.clock = 96000;
  stored.timeOfWeek = 123456;
  stored.weekNumber = 1000;
  stored.channels = 12;
  // Reset mode 3 maps to bit 0x04, and raw track and development data add 0x10 and 0x20, which
  // gives the last byte 0x34 below.
  stored.resetMode = 3;
  stored.rawTrack = true;
  stored.developmentData = true;
  NavigationInitialization dosTime = stored;
  dosTime.useDosTime = true;  // the fake clock stands at Tue 2023-11-14 22:30:00 UTC

  DgpsSource beacon;
  beacon.source = 3;
  beacon.autoFrequency = false;
  // 300000 goes out as four big-endian bytes 0x00 0x04 0x93 0xE0, and the bit rate text "200" as
  // the byte 200.
  beacon.frequency = 300000;
  beacon.autoBitRate = false;
  beacon.bitRate = "200";
  DgpsSource waasAuto;
  waasAuto.source = 1;

  NavigationMode mode;
  mode.enable3d = true;
  mode.altitudeConstraint = false;
  mode.degradedMode = 4;
  mode.deadReckoning = true;
  // -100 goes out as the two bytes 0xFF 0x9C.
  mode.fixedAltitude = -100;
  mode.altitudeHoldMode = 1;
  mode.altitudeSource = 1;
  mode.coastTimeout = 5;
  mode.degradedTimeout = 60;
  mode.drTimeout = 30;
  mode.trackSmoothing = true;
  NavigationMode noDeadReckoning = mode;
  noDeadReckoning.deadReckoning = false;

  DopMask dop;
  dop.dopMode = 1;
  dop.gdop = 8;
  dop.pdop = 9;
  dop.hdop = 7;

  OperatingMode test1;
  test1.operatingMode = 1;
  test1.testSatellite = 12;
  test1.period = 30;
  OperatingMode noMode;
  noMode.operatingMode = 3;

  MessageRate rate;
  rate.sendNow = true;
  rate.messageId = 7;
  rate.rate = 5;

  UartConfiguration uart;
  uart.rows[0] = {true, "NMEA", "4800", "8", "1", "NONE"};
  uart.linkUart = 1;  // not set: the host port stays as it is

  // Payload bytes for a UART row that is not set; three of them follow the one set row.
  const Bytes unsetUart = {255, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // 4800 appears as 0x00 0x00 0x12 0xC0.
  Bytes uart165 = {165, 0, 1, 1, 0x00, 0x00, 0x12, 0xC0, 8, 1, 0, 0, 0};
  for (int i = 0; i < 3; ++i) uart165.insert(uart165.end(), unsetUart.begin(), unsetUart.end());
  Bytes uart182 = uart165;
  // Generations other than 2 send the same body under leading byte 182 instead of 165.
  uart182[0] = 182;

  // In the stored-time initialisation, clock 96000 appears as 0x00017700, timeOfWeek 123456 as
  // 0x0001E240 and week 1000 as 0x03E8.
  return {
      {"software version poll",
       1,
       [](ReceiverCommands& c) { c.PollSoftwareVersion(); },
       {{132, 0}}},
      {"clock status poll", 1, [](ReceiverCommands& c) { c.PollClockStatus(); }, {{144, 0}}},
      {"almanac poll", 1, [](ReceiverCommands& c) { c.PollAlmanac(); }, {{146, 0}}},
      {"ephemeris poll", 1, [](ReceiverCommands& c) { c.PollEphemeris(); }, {{147, 0, 0}}},
      {"navigation parameters poll",
       1,
       [](ReceiverCommands& c) { c.PollNavigationParameters(); },
       {{152, 0}}},
      {"user 1 protocol", 1, [](ReceiverCommands& c) { c.SwitchToUser1Protocol(); }, {{135, 4}}},
      {"initialization from stored time, cold start with raw and development data",
       1,
       [=](ReceiverCommands& c) { c.SendNavigationInitialization(stored); },
       {{128,  0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0,  0,   5,
         0x00, 0x01, 0x77, 0x00, 0x00, 0x01, 0xE2, 0x40, 0x03, 0xE8, 12, 0x34}}},
      // GPS time runs 18 leap seconds ahead of the computer's UTC.
      {"initialization on the computer clock",
       1,
       [=](ReceiverCommands& c) { c.SendNavigationInitialization(dosTime); },
       {{128,  0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0,  0,   5,
         0x00, 0x01, 0x77, 0x00, 0x01, 0x83, 0x4B, 0xA8, 0x08, 0xF0, 12, 0x34}}},
      {"DGPS beacon at a fixed frequency and bit rate",
       1,
       [=](ReceiverCommands& c) { c.SendDgpsSource(beacon); },
       {{133, 3, 0x00, 0x04, 0x93, 0xE0, 200}}},
      {"DGPS from WAAS, scanning",
       1,
       [=](ReceiverCommands& c) { c.SendDgpsSource(waasAuto); },
       {{133, 1, 0, 0, 0, 0, 0}}},
      {"DGPS serial port",
       1,
       [](ReceiverCommands& c) {
         // The rate 4800 is sent as 0x000012C0, and parity EVEN as 2.
         c.SendSetDgpsPort({"4800", "8", "1", "EVEN"});
       },
       {{145, 0x00, 0x00, 0x12, 0xC0, 8, 1, 2, 0}}},
      {"navigation mode",
       1,
       [=](ReceiverCommands& c) { c.SendNavigationMode(mode); },
       {{136, 1, 0, 4, 1, 1, 0xFF, 0x9C, 1, 1, 5, 60, 30, 1}}},
      {"navigation mode without dead reckoning sends no DR timeout",
       1,
       [=](ReceiverCommands& c) { c.SendNavigationMode(noDeadReckoning); },
       {{136, 1, 0, 4, 1, 0, 0xFF, 0x9C, 1, 1, 5, 60, 0, 1}}},
      {"DOP mask", 1, [=](ReceiverCommands& c) { c.SendDopMask(dop); }, {{137, 1, 8, 9, 7}}},
      {"DGPS mode",
       1,
       [](ReceiverCommands& c) {
         c.SendDgpsMode({1, 45});
       },
       {{138, 1, 45}}},
      {"elevation mask of 5 and 7.5 degrees",
       1,
       [](ReceiverCommands& c) {
         // Elevations go out as signed 16-bit tenths of a degree: 5.0 is 50 and 7.5 is 75.
         c.SendElevationMask({5.0f, 7.5f});
       },
       {{139, 0, 50, 0, 75}}},
      {"negative elevation mask",
       1,
       [](ReceiverCommands& c) {
         // -2.5 degrees is -25 tenths, sent as 0xFF 0xE7.
         c.SendElevationMask({-2.5f, 0.0f});
       },
       {{139, 0xFF, 0xE7, 0, 0}}},
      {"power mask",
       1,
       [](ReceiverCommands& c) {
         c.SendPowerMask({30, 40});
       },
       {{140, 30, 40}}},
      {"static navigation",
       1,
       [](ReceiverCommands& c) { c.SendStaticNavigation({1}); },
       {{143, 1}}},
      {"operating mode Test 1",
       1,
       [=](ReceiverCommands& c) { c.SendOperatingMode(test1); },
       {{150, 0x1E, 0x51, 0, 12, 0, 30}}},
      {"operating mode with no selection sends nothing",
       1,
       [=](ReceiverCommands& c) { c.SendOperatingMode(noMode); },
       {}},
      {"message rate",
       1,
       [=](ReceiverCommands& c) { c.SendMessageRate(rate); },
       {{166, 1, 7, 5, 0, 0, 0, 0}}},
      {"UART configuration, generation 2",
       2,
       [=](ReceiverCommands& c) { c.SendUartConfiguration(uart); },
       {uart165}},
      {"UART configuration, other generations",
       1,
       [=](ReceiverCommands& c) { c.SendUartConfiguration(uart); },
       {uart182}},
  };
}

TEST(ReceiverCommands, EachCommandPutsItsFrameOnTheLineAndDrains) {
  for (const CommandCase& c : CommandCases()) {
    SCOPED_TRACE(c.name);
    CommandsFixture fx;
    ASSERT_TRUE(fx.OpenFeed());
    fx.core->state.autoDetection = false;
    // The generation picks the UART payload's leading byte in the last two cases.
    fx.Generation() = c.generation;
    c.send(fx.commands);
    EXPECT_EQ(SerialCommandFixture::Printable(fx.TakeWire()),
              SerialCommandFixture::Printable(Frames(c.payloads)));
    // Draining ends with its 20 ms settle; nothing else waits.
    const std::vector<int> drained = {20};
    // A command that sends nothing does not wait at all.
    EXPECT_EQ(fx.services.busyWaits, c.payloads.empty() ? std::vector<int>{} : drained);
  }
}

// Each command once, for the cases where nothing may go out.
void SendEverything(ReceiverCommands& c, const std::string& almanacPath) {
  // Every table command, then low power and both file loads; none of them may write, show a box or
  // wait.
  for (const CommandCase& command : CommandCases()) command.send(c);
  c.SendLowPower([](LowPower& v) {
    v.powerMode = 0;
    return true;
  });
  c.SendSetAlmanac(almanacPath);
  c.SendSetEphemeris(almanacPath);
}

TEST(ReceiverCommands, NothingIsSentUnlessTheReceiverIsOnAnOpenSerialPort) {
  struct Case {
    const char* name;
    std::function<void(CommandsFixture&)> arrange;
  } cases[] = {
      // The settings are read again by every command, so a change since opening counts.
      {"measured source switched to a file",
       [](CommandsFixture& fx) { fx.profile.WriteInt("Data Sources", "MeasSource", 0); }},
      {"feed closed", [](CommandsFixture& fx) { fx.feed->Close(); }},
      {"port closed under the source", [](CommandsFixture& fx) { fx.Serial()->port.ClosePort(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandsFixture fx;
    ASSERT_TRUE(fx.OpenFeed());
    c.arrange(fx);
    // Waits left over from opening are cleared, so only the commands' own waits count.
    fx.services.busyWaits.clear();
    // A bad file would be complained about if it were read at all.
    SendEverything(fx.commands, fx.dir.Write("bad.alm", "nonsense\n"));
    EXPECT_EQ(fx.TakeWire(), "");
    EXPECT_TRUE(fx.services.boxes.empty());
    EXPECT_TRUE(fx.services.busyWaits.empty());
  }
}

TEST(ReceiverCommands, HeldOutputGoesOutWithTheCommandWhenItDrains) {
  CommandsFixture fx;
  ASSERT_TRUE(fx.OpenFeed());
  fx.Serial()->port.SetOkToSend(0);  // the receiver asked us to hold back
  fx.Serial()->SendBinaryMessage(Bytes{132, 0}.data(), 2);
  fx.commands.PollClockStatus();
  // The held frame leaves first, ahead of the new command's frame, when the command drains.
  EXPECT_EQ(fx.TakeWire(), Frames({{132, 0}, {144, 0}}));
  EXPECT_EQ(fx.Serial()->port.direct, 1);
}

// The DozeCycle dialog run by the sender: each entry is what the user enters next,
// or a cancel.
struct DozeEntry {
  bool send;
  int powerMode;
  const char* onTime;
  const char* updateRate;
};

TEST(ReceiverCommandsLowPower, RefusedDutyCyclesShowTheDialogAgain) {
  const Bytes continuous = {151, 0, 0, 0x03, 0xE8, 0, 0, 0x00, 0xC8};
  const Bytes doze200 = {151, 0, 0, 0, 200, 0, 0, 0, 200};
  const Bytes wakeOnCall = {151, 0, 1, 0, 10, 0, 0, 0, 200};
  const Bytes doze5 = {151, 0, 0, 0, 5, 0, 0, 0, 50};
  Bytes acquisition = {167, 0, 0, 0x75, 0x30, 0, 0x01, 0xD4, 0xC0};
  acquisition.resize(25, 0);
  // Each refusal shows this text in a box, and the dialog is then asked again.
  const std::string refused = kDozeCycleNotAcceptable;
  struct Case {
    const char* name;
    int generation;
    std::vector<DozeEntry> entries;
    std::vector<Bytes> sent;
    int refusals;
    bool autoDetectionAfter;
  } cases[] = {
      {"continuous", 1, {{true, 0, "200", "1"}}, {continuous}, 0, true},
      {"DozeCycle 200 ms every second", 1, {{true, 1, "200", "1"}}, {doze200}, 0, true},
      {"wake on call", 1, {{true, 2, "200", "1"}}, {wakeOnCall}, 0, true},
      {"5 per mille refused, then cancelled",
       1,
       {{true, 1, "50", "10"}, {false, 0, "", ""}},
       {},
       1,
       true},
      {"refused twice, then accepted",
       1,
       {{true, 1, "50", "10"}, {true, 1, "9000", "10"}, {true, 1, "200", "1"}},
       {doze200},
       2,
       true},
      {"generation 2 takes any duty cycle and adds the acquisition parameters",
       2,
       {{true, 1, "50", "10"}},
       {doze5, acquisition},
       0,
       false},
      {"updates 5 s apart end the automatic detection",
       1,
       {{true, 1, "1000", "5"}},
       {{151, 0, 0, 0, 200, 0, 0, 0x03, 0xE8}},
       0,
       false},
      {"cancelled at once", 1, {{false, 0, "", ""}}, {}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandsFixture fx;
    ASSERT_TRUE(fx.OpenFeed());
    fx.Generation() = c.generation;
    fx.core->state.autoDetection = true;
    size_t shown = 0;
    fx.commands.SendLowPower([&](LowPower& v) {
      // Running out of entries cancels, so a sender that kept asking would stop here and the count
      // check below would catch it.
      if (shown >= c.entries.size()) return false;
      const DozeEntry& e = c.entries[shown++];
      v.powerMode = e.powerMode;
      v.onTime = e.onTime;
      v.updateRate = e.updateRate;
      return e.send;
    });
    EXPECT_EQ(shown, c.entries.size());
    EXPECT_EQ(SerialCommandFixture::Printable(fx.TakeWire()),
              SerialCommandFixture::Printable(Frames(c.sent)));
    ASSERT_EQ(fx.services.boxes.size(), static_cast<size_t>(c.refusals));
    for (const auto& box : fx.services.boxes) EXPECT_EQ(box.text, refused);
    // Generation 2 and the 5 s update case end automatic detection; the others leave it on.
    EXPECT_EQ(fx.core->state.autoDetection, c.autoDetectionAfter);
  }
}

TEST(ReceiverCommandsLowPower, NoDialogWhileNothingCouldBeSent) {
  CommandsFixture fx;
  ASSERT_TRUE(fx.OpenFeed());
  fx.feed->Close();
  bool shown = false;
  // The dialog must not open while the feed is closed.
  fx.commands.SendLowPower([&](LowPower&) { return shown = true; });
  EXPECT_FALSE(shown);
}

TEST(ReceiverCommandsUart, TheHostPortFollowsTheLinkedUartToItsNewRate) {
  CommandsFixture fx;
  ASSERT_TRUE(fx.OpenFeed());
  fx.Generation() = 2;
  UartConfiguration uart;
  // Row 1 is the linked UART, and its 38400 differs from the host's 19200, so the host follows it.
  uart.rows[1] = {true, "Velk Binary", "38400", "8", "1", "NONE"};
  uart.linkUart = 1;
  fx.commands.SendUartConfiguration(uart);
  const std::vector<std::string> expected = {
      "wire " + SerialCommandFixture::Printable(FrameOf(EncodeUartConfiguration(uart, 2))),
      "wait 20",  // drained at the old rate
      "wait 15",  // 1 + 570 000 / 38400
      "close",
      "set MeasSerialBaud=38400",
      "open 38400",
      "title",
  };
  EXPECT_EQ(fx.Events(), expected);
  EXPECT_EQ(fx.pty.SlaveSpeed(), 38400);
}

TEST(ReceiverCommandsUart, NoRateChangeWhenTheLinkedUartKeepsItsRateOrIsNotSet) {
  struct Case {
    const char* name;
    UartRow row;
  } cases[] = {
      {"same rate", {true, "Velk Binary", "19200", "8", "1", "NONE"}},
      {"not set", {false, "Velk Binary", "38400", "8", "1", "NONE"}},
      {"no I/O", {true, "No I/O", "38400", "8", "1", "NONE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandsFixture fx;
    ASSERT_TRUE(fx.OpenFeed());
    UartConfiguration uart;
    uart.rows[2] = c.row;
    uart.linkUart = 2;
    fx.commands.SendUartConfiguration(uart);
    std::vector<std::string> events = fx.Events();
    // Only the wire write and its drain appear.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], "wait 20");
    EXPECT_EQ(fx.Baud(), "19200");
  }
}

// ---------------------------------------------------------------- almanac and ephemeris

AlmanacSection AlmanacOf(int satellite) {
  AlmanacSection a{};
  a.id = 14;
  a.satellite = static_cast<uint8_t>(satellite);
  // Words above 32767 are written as negative numbers and must come back the same.
  for (int w = 0; w < kAlmanacWords; ++w)
    a.words[w] = static_cast<uint16_t>(satellite * 2011 + w * 4099 + 30000);
  return a;
}

EphemerisSection EphemerisOf(int satellite) {
  EphemerisSection e{};
  e.id = 15;
  e.satellite = static_cast<uint8_t>(satellite);
  // Word 0 is the satellite number; on load, a line whose first value is 0 is skipped, as the
  // load-error test shows.
  e.words[0] = static_cast<uint16_t>(satellite);
  for (int w = 1; w < kEphemerisWords; ++w)
    e.words[w] = static_cast<uint16_t>(satellite * 977 + w * 1543 + 40000);
  return e;
}

struct CollectionFixture : CommandsFixture {
  CollectionFiles files{commands, core->context, clock};

  // The receiver answers: every message on the master, picked up by read polls. Its
  // generation is known, so the first answer brings no version poll.
  bool ReceiverSends(const std::vector<Bytes>& payloads, int completion) {
    Generation() = 1;
    std::string bytes = Frames(payloads);
    // All answers are written at once with a 2000 ms limit, then up to 200 read-poll rounds wait
    // for the completion code to be posted.
    if (!pty.Write(bytes, 2000)) return false;
    for (int round = 0; round < 200; ++round) {
      for (int c : services.posted)
        if (c == completion) return true;
      pty.WaitSlaveReadable(20);
      timers.FireKind(kTimerReadPoll);
    }
    return false;
  }
};

TEST(CollectionFiles, AlmanacPollWithSaveWritesTheFileAndLoadsBackToTheSameWords) {
  CollectionFixture fx;
  ASSERT_TRUE(fx.OpenFeed());
  const std::string path = fx.dir.File("saved.alm");
  fx.files.PollAlmanacWithSave(path);
  // The file name is held in state until the collection completes.
  EXPECT_EQ(fx.core->state.pendingAlmanacFile, path);
  EXPECT_EQ(fx.TakeWire(), FrameOf({146, 0}));

  std::vector<Bytes> answers;
  for (int sv = 1; sv <= kCollectionSatellites; ++sv)
    answers.push_back(EncodeAlmanac(AlmanacOf(sv)));
  ASSERT_TRUE(fx.ReceiverSends(answers, kAlmanacComplete));
  // The completion handler is called here by hand once its code has been posted.
  fx.files.OnAlmanacComplete();

  ASSERT_EQ(fx.services.oneShotBoxes.size(), 1u);
  EXPECT_EQ(fx.services.oneShotBoxes[0].text, "Almanac Data Written to:\n\n" + path);
  // The name is cleared once the file is written.
  EXPECT_EQ(fx.core->state.pendingAlmanacFile, "");
  const std::string text = TempDir::Read(path);
  EXPECT_EQ(
      text.rfind("//\n// Almanac Collection Time(UTC): Tue Nov 14 22:30:00 2023\n//\n//\n//\n", 0),
      0u)
      << text.substr(0, 120);
  // Satellite 1: 32011 fits, 36110 is written as -29426.
  EXPECT_NE(text.find("\n32011, -29426, "), std::string::npos);

  // Load and send: one 897-byte message with the words in satellite order.
  Bytes expected = {130};
  for (int sv = 1; sv <= kCollectionSatellites; ++sv) {
    for (uint16_t word : AlmanacOf(sv).words) {
      expected.push_back(static_cast<uint8_t>(word >> 8));
      expected.push_back(static_cast<uint8_t>(word));
    }
  }
  ASSERT_EQ(expected.size(), 897u);
  fx.commands.SendSetAlmanac(path);
  EXPECT_EQ(fx.TakeWire(), FrameOf(expected));
  EXPECT_TRUE(fx.services.boxes.empty());
}

TEST(CollectionFiles, EphemerisPollWithSaveWritesTheFileAndLoadsBackOneMessagePerSatellite) {
  CollectionFixture fx;
  ASSERT_TRUE(fx.OpenFeed());
  const std::string first = fx.dir.File("first.eph");
  const std::string second = fx.dir.File("second.eph");
  // Polled twice before the answer: only the second name gets a file.
  fx.files.PollEphemerisWithSave(first);
  fx.files.PollEphemerisWithSave(second);
  EXPECT_EQ(fx.TakeWire(), FrameOf({147, 0, 0}) + FrameOf({147, 0, 0}));

  std::vector<Bytes> answers;
  for (int sv = 1; sv <= kCollectionSatellites; ++sv)
    answers.push_back(EncodeEphemeris(EphemerisOf(sv)));
  ASSERT_TRUE(fx.ReceiverSends(answers, kEphemerisComplete));
  fx.files.OnEphemerisComplete();
  ASSERT_EQ(fx.services.oneShotBoxes.size(), 1u);
  EXPECT_EQ(fx.services.oneShotBoxes[0].text, "Ephemeris Data Written to:\n\n" + second);
  // Nothing was written under the first name.
  EXPECT_EQ(TempDir::Read(first), "");

  std::string expected;
  for (int sv = 1; sv <= kCollectionSatellites; ++sv) {
    Bytes message = {149};
    for (uint16_t word : EphemerisOf(sv).words) {
      message.push_back(static_cast<uint8_t>(word >> 8));
      message.push_back(static_cast<uint8_t>(word));
    }
    expected += FrameOf(message);
  }
  fx.commands.SendSetEphemeris(second);
  EXPECT_EQ(fx.TakeWire(), expected);
  EXPECT_TRUE(fx.services.boxes.empty());
}

TEST(CollectionFiles, CancelledSaveDialogStoresAndSendsNothing) {
  CollectionFixture fx;
  ASSERT_TRUE(fx.OpenFeed());
  // An empty path is how a cancelled save dialog arrives: no poll goes out and nothing is stored.
  fx.files.PollAlmanacWithSave("");
  fx.files.PollEphemerisWithSave("");
  EXPECT_EQ(fx.TakeWire(), "");
  EXPECT_EQ(fx.core->state.pendingAlmanacFile, "");
  EXPECT_EQ(fx.core->state.pendingEphemerisFile, "");
}

TEST(CollectionFiles, UnwritableFileKeepsTheNameForTheNextCollection) {
  CollectionFixture fx;
  const std::string path = fx.dir.File("missing-dir/saved.alm");
  // The pending name is set directly, as if a poll had been made, into a directory that does not
  // exist.
  fx.core->state.pendingAlmanacFile = path;
  fx.files.OnAlmanacComplete();
  ASSERT_EQ(fx.services.boxes.size(), 1u);
  EXPECT_EQ(fx.services.boxes[0].text, "Cannot open almanac file!");
  // The name is kept, so the next completed collection tries the write again.
  EXPECT_EQ(fx.core->state.pendingAlmanacFile, path);
  EXPECT_TRUE(fx.services.oneShotBoxes.empty());
}

TEST(CollectionFiles, CompletionWithNothingPendingDoesNothing) {
  // Two completions can be queued before the first is handled; the second finds the
  // file written and the name gone.
  CollectionFixture fx;
  fx.files.OnAlmanacComplete();
  fx.files.OnEphemerisComplete();
  EXPECT_TRUE(fx.services.boxes.empty());
  EXPECT_EQ(fx.services.oneShotRequests, 0);
}

TEST(CollectionFiles, LoadErrorsAreShownAndWhatCameBeforeStaysSent) {
  std::string header = "//\n//\n//\n//\n//\n";
  std::string almanacLine = "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14\n";
  auto ephemerisLine = [](int first) {
    std::string line = std::to_string(first);
    for (int w = 1; w < kEphemerisWords; ++w) line += ", " + std::to_string(w);
    return line + "\n";
  };
  std::string shortAlmanac = header;
  // 31 lines fall short of what the almanac loader needs, so nothing is sent.
  for (int i = 0; i < 31; ++i) shortAlmanac += almanacLine;
  // Third line for satellite 0 is skipped, the fifth line is broken.
  std::string brokenEphemeris = header + ephemerisLine(1) + ephemerisLine(2) + ephemerisLine(0) +
                                ephemerisLine(4) + "5, 1, 2\n";

  CommandsFixture fx;
  ASSERT_TRUE(fx.OpenFeed());
  fx.commands.SendSetAlmanac(fx.dir.Write("short.alm", shortAlmanac));
  EXPECT_EQ(fx.TakeWire(), "");
  fx.commands.SendSetEphemeris(fx.dir.Write("broken.eph", brokenEphemeris));
  std::string wire = fx.TakeWire();
  // Three frames of 99 bytes each went out before the broken line stopped the load.
  ASSERT_EQ(wire.size(), 3u * (91 + 8));
  EXPECT_EQ(static_cast<uint8_t>(wire[4]), 149);
  EXPECT_EQ(static_cast<uint8_t>(wire[5 + 99 * 2]), 0);  // third message is satellite 4
  EXPECT_EQ(static_cast<uint8_t>(wire[6 + 99 * 2]), 4);
  fx.commands.SendSetAlmanac(fx.dir.File("absent.alm"));

  ASSERT_EQ(fx.services.boxes.size(), 3u);
  EXPECT_EQ(fx.services.boxes[0].text, "Almanac Data File Format Error\nSet Almanac Aborted");
  EXPECT_EQ(fx.services.boxes[1].text, "Ephemeris Data File Format Error\nSet Ephemeris Aborted");
  // Format errors carry the exclamation icon.
  EXPECT_EQ(fx.services.boxes[0].style & kBoxIconExclamation, kBoxIconExclamation);
  EXPECT_EQ(fx.services.boxes[2].text, "Cannot open almanac file!");
}

}  // namespace
