// The link procedures against corvane-sim: protocol and baud-rate switches that must
// leave both ends talking, and a receiver that goes away and comes back.
#include <gtest/gtest.h>

#include "integration_rig.h"
#include "protocol/nmea_sentences.h"

namespace integration {
namespace {

// Waits for a navigation frame from `mark` on.
bool AwaitNavigation(LinkRig& rig, size_t mark) {
  return rig.PumpUntil([&] { return rig.Frames(2, mark) >= 1; });
}

TEST(IntegrationLink, NmeaModeAndBackToBinary) {
  LinkRig rig;
  ASSERT_TRUE(rig.Start({})) << rig.SimNotes();
  ASSERT_TRUE(AwaitNavigation(rig, 0)) << rig.SimNotes();

  size_t mark = rig.Mark();
  rig.link->SetNmeaMode(kNmeaEnable, [](NmeaSelection& s) {
    s.rates[0] = 1;  // GGA
    s.rates[2] = 1;  // GSA
    s.rates[4] = 1;  // RMC
    s.useChecksums = true;
    s.baud = "38400";
    return true;
  });
  EXPECT_EQ(rig.Setting("MeasSerialBaud"), "38400");
  ASSERT_NE(rig.Serial(), nullptr);
  EXPECT_EQ(rig.Serial()->port.baud, 38400);
  ASSERT_TRUE(rig.PumpUntil([&] { return rig.Lines(mark) >= 6; })) << rig.SimNotes();
  std::map<std::string, int> kinds;
  for (size_t i = mark; i < rig.deliveries.size(); ++i) {
    const Delivery& d = rig.deliveries[i];
    if (!d.text) continue;
    EXPECT_EQ(d.record.type, 255);
    EXPECT_TRUE(NmeaChecksumValid(d.line.data(), d.line.size())) << d.line;
    ++kinds[d.line.substr(0, 6)];
  }
  // Only what the selection asked for.
  for (const auto& [kind, n] : kinds) {
    EXPECT_TRUE(kind == "$GPGGA" || kind == "$GPGSA" || kind == "$GPRMC") << kind;
  }
  EXPECT_GE(kinds["$GPGGA"], 1);
  EXPECT_GE(kinds["$GPRMC"], 1);

  mark = rig.Mark();
  rig.link->SetNmeaMode(kNmeaDisable);
  EXPECT_EQ(rig.Setting("MeasSerialBaud"), "38400");
  ASSERT_TRUE(AwaitNavigation(rig, mark)) << rig.SimNotes();
  const size_t firstBinary = rig.Mark();
  ASSERT_TRUE(rig.PumpUntil([&] { return rig.Frames(4, firstBinary) >= 1; })) << rig.SimNotes();
  EXPECT_EQ(rig.Lines(firstBinary), 0);
  EXPECT_EQ(rig.hooks->checksumErrors, 0);
}

struct BreakCase {
  const char* name;
  const char* baud;  // the receiver's and the host's rate before the break
  bool moves;        // the host goes to 9600 and says so
};

class IntegrationBreak : public ::testing::TestWithParam<BreakCase> {};

TEST_P(IntegrationBreak, BreakFallsBackTo9600) {
  const BreakCase& c = GetParam();
  LinkRig rig;
  ASSERT_TRUE(rig.Start({"--baud", c.baud}, c.baud)) << rig.SimNotes();
  ASSERT_TRUE(AwaitNavigation(rig, 0)) << rig.SimNotes();

  const size_t mark = rig.Mark();
  rig.link->SetNmeaMode(kNmeaSendingBreak);
  EXPECT_EQ(rig.Setting("MeasSerialBaud"), "9600");
  ASSERT_NE(rig.Serial(), nullptr);
  EXPECT_EQ(rig.Serial()->port.baud, 9600);
  // The break ends one 50 ms tick later, or with the port it was sent on.
  ASSERT_TRUE(rig.PumpUntil([&] { return rig.timers.Find(kTimerBreakEnd) == 0; }, 1000));
  ASSERT_TRUE(AwaitNavigation(rig, mark)) << rig.SimNotes();

  const std::string notes = rig.SimNotes();
  if (c.moves) {
    ASSERT_EQ(rig.services.boxes.size(), 1u);
    EXPECT_EQ(rig.services.boxes[0].text,
              "Note: " + rig.sim->path() +
                  " baud rate changed to 9600.\nIf not receiving data, try using menu "
                  "item\nAction/Synchronize Protocol and Baud Rate.");
    EXPECT_NE(notes.find("serial break"), std::string::npos) << notes;
    EXPECT_EQ(rig.Setting("MeasSerialDBits"), "8");
    EXPECT_EQ(rig.Setting("MeasSerialParity"), "N");
    EXPECT_EQ(rig.Setting("MeasSerialSBits"), "1");
  } else {
    // Already at 9600: nothing to move, nothing to say, and the receiver never knew.
    EXPECT_TRUE(rig.services.boxes.empty());
    EXPECT_EQ(notes.find("serial break"), std::string::npos) << notes;
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, IntegrationBreak,
                         ::testing::Values(BreakCase{"From19200", "19200", true},
                                           BreakCase{"At9600", "9600", false}),
                         [](const auto& info) { return std::string(info.param.name); });

class IntegrationSynchronize : public ::testing::TestWithParam<const char*> {};

TEST_P(IntegrationSynchronize, FindsAReceiverAtAnUnknownRate) {
  LinkRig rig;
  ASSERT_TRUE(rig.Start({"--baud", GetParam()}, "19200")) << rig.SimNotes();
  // Out of step: bytes arrive, frames do not.
  rig.PumpFor(1200);
  EXPECT_GT(rig.dataActivity, 0);
  EXPECT_EQ(rig.Frames(2), 0);

  // The generation is unknown, so the common rate is 19200.
  rig.link->SynchronizeProtocol();
  EXPECT_EQ(rig.Setting("MeasSerialBaud"), "19200");
  ASSERT_NE(rig.Serial(), nullptr);
  EXPECT_EQ(rig.Serial()->port.baud, 19200);
  const size_t mark = rig.Mark();
  ASSERT_TRUE(rig.PumpUntil([&] { return rig.Frames(2, mark) >= 1 && rig.Frames(4, mark) >= 1; }))
      << rig.SimNotes();
  EXPECT_NE(rig.SimNotes().find("binary protocol at 19200 baud"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Rates, IntegrationSynchronize, ::testing::Values("4800", "38400"),
                         [](const auto& info) { return std::string("From") + info.param; });

class IntegrationMainPort : public ::testing::TestWithParam<const char*> {};

TEST_P(IntegrationMainPort, BothSidesMoveToTheNewRate) {
  const std::string rate = GetParam();
  LinkRig rig;
  ASSERT_TRUE(rig.Start({})) << rig.SimNotes();
  ASSERT_TRUE(AwaitNavigation(rig, 0)) << rig.SimNotes();

  const size_t mark = rig.Mark();
  int dialogs = 0;
  rig.link->SetMainSerialPort([&](SerialPortTexts& texts) {
    ++dialogs;
    texts.baud = rate;
    texts.dataBits = "8";
    texts.stopBits = "1";
    texts.parity = "NONE";
    return true;
  });
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(rig.Setting("MeasSerialBaud"), rate);
  EXPECT_EQ(rig.Setting("MeasSerialDBits"), "8");
  EXPECT_EQ(rig.Setting("MeasSerialSBits"), "1");
  EXPECT_EQ(rig.Setting("MeasSerialParity"), "NONE");
  ASSERT_NE(rig.Serial(), nullptr);
  EXPECT_EQ(rig.Serial()->port.baud, std::stoi(rate));
  ASSERT_TRUE(rig.PumpUntil([&] { return rig.Frames(2, mark) >= 1 && rig.Frames(4, mark) >= 1; }))
      << rig.SimNotes();
  EXPECT_NE(rig.SimNotes().find("binary protocol at " + rate + " baud"), std::string::npos);
  EXPECT_EQ(rig.hooks->checksumErrors, 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, IntegrationMainPort, ::testing::Values("57600", "4800"),
                         [](const auto& info) { return std::string("To") + info.param; });

TEST(IntegrationLink, CancelledSerialPortDialogChangesNothing) {
  LinkRig rig;
  ASSERT_TRUE(rig.Start({})) << rig.SimNotes();
  ASSERT_TRUE(AwaitNavigation(rig, 0)) << rig.SimNotes();
  CSerialSource* before = rig.Serial();
  const size_t mark = rig.Mark();
  rig.link->SetMainSerialPort([](SerialPortTexts& texts) {
    texts.baud = "57600";
    return false;
  });
  EXPECT_EQ(rig.Setting("MeasSerialBaud"), "19200");
  EXPECT_EQ(rig.Serial(), before);
  ASSERT_TRUE(AwaitNavigation(rig, mark)) << rig.SimNotes();
  EXPECT_EQ(rig.SimNotes().find("binary protocol at"), std::string::npos);
}

TEST(IntegrationLink, UnpluggedReceiverComesBackThroughTheWatchdog) {
  LinkRig rig;
  const std::string link = rig.dir.File("gps");
  // A quiet start makes the first second's output whole, so data flows before the
  // unplug half a second later.
  ASSERT_TRUE(
      rig.Start({"--link", link, "--unplug-after", "1.5", "--unplug-for", "2"}, "19200", true))
      << rig.SimNotes();
  ASSERT_EQ(rig.sim->path(), link);
  ASSERT_TRUE(AwaitNavigation(rig, 0)) << rig.SimNotes();
  CSerialSource* source = rig.Serial();
  // From here on the watchdog ticks every second instead of every five: the test is
  // about what a tick does, not about its period.
  rig.SetPeriod(kTimerWatchdog, 1000);

  // The device goes away (and its name with it).
  ASSERT_TRUE(rig.PumpUntil([&] { return access(link.c_str(), F_OK) != 0; })) << rig.SimNotes();
  const int pollsBefore = rig.readPolls;
  const int withDataBefore = rig.readPollsWithData;
  const size_t mark = rig.Mark();
  const auto gone = Steady::now();
  ASSERT_TRUE(rig.PumpUntil([&] { return access(link.c_str(), F_OK) == 0; })) << rig.SimNotes();
  const auto away = std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - gone);
  // Meanwhile the read poll kept ticking and found nothing on the hung-up port: no
  // phantom chunks, no records.
  EXPECT_GE(rig.readPolls - pollsBefore, away.count() / 50 / 2);
  EXPECT_EQ(rig.readPollsWithData, withDataBefore);
  EXPECT_EQ(rig.Mark(), mark);

  // The watchdog reopens the same source's port under the same name, and data flows.
  ASSERT_TRUE(AwaitNavigation(rig, mark)) << rig.SimNotes();
  EXPECT_EQ(rig.Serial(), source);
  EXPECT_TRUE(source->port.IsOpen());
  EXPECT_GT(rig.readPollsWithData, withDataBefore);
  EXPECT_TRUE(rig.services.boxes.empty());
}

}  // namespace
}  // namespace integration
