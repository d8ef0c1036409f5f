/*
 * Tests LinkProcedures, which drives the receiver's serial link: NMEA sentences, NMEA mode
 * changes, protocol and rate synchronisation, the main port settings and receiver initialisation.
 * Each test opens a feed on a pty through SerialCommandFixture, calls one procedure and compares
 * the fixture's event trace with the expected order. The trace holds wire bytes, settle waits,
 * stored settings, port closes and opens, title updates, boxes and log lines. Dialogs are replaced
 * by lambdas, so a test controls what the user confirms and counts how often the dialog is shown.
 * The last test checks that nothing happens when the feed is not reading a serial port.
 */
#include "feeds/link_procedures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/program_state.h"
#include "protocol/receiver_message_encoder.h"
#include "serial_command_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Events = std::vector<std::string>;

// The sentence as the receiver must see it, checksum worked out here.
std::string Sentence(const std::string& text) {
  // XOR of every character of the text between '$' and '*', printed as two upper-case hex digits;
  // empty text gives 0 and so "*00", as in the second case below.
  unsigned sum = 0;
  for (unsigned char c : text) sum ^= c;
  // An XOR of bytes is at most 0xFF, so two digits and the terminator fit in the buffer.
  char digits[4];
  std::snprintf(digits, sizeof digits, "%02X", sum);
  return "\r\n$" + text + "*" + digits + "\r\n";
}

// Trace entries for writes are "wire " plus the printable bytes; the Bytes overload frames a
// payload first, so raw sentences and payloads compare alike.
std::string WireOf(const std::string& bytes) {
  return "wire " + SerialCommandFixture::Printable(bytes);
}
std::string WireOf(const Bytes& payload) {
  return WireOf(FrameOf(payload));
}

// Expected mode payload: leading byte 129, the mode, ten rate/flag pairs sharing one checksum
// flag, then the baud as two big-endian bytes; 4800, for example, gives 0x12, 0xC0.
Bytes SetNmeaModePayload(uint8_t mode, std::vector<uint8_t> rates, bool checksums, uint16_t baud) {
  Bytes p = {129, mode};
  // Missing rates are padded with 0, so callers list only the rates they set.
  rates.resize(10, 0);
  for (uint8_t r : rates) {
    p.push_back(r);
    p.push_back(checksums ? 1 : 0);
  }
  p.push_back(static_cast<uint8_t>(baud >> 8));
  p.push_back(static_cast<uint8_t>(baud));
  return p;
}

struct LinkFixture : SerialCommandFixture {
  // 19200 is the rate the tests expect the host to keep when a procedure does not move it.
  explicit LinkFixture(const std::string& baud = "19200") : SerialCommandFixture(baud) {}
  // Members are built after the base, so the feed, context and clock this binds to already exist.
  LinkProcedures link{*feed, core->context, clock};
};

// The dialog of "Switch to NMEA Protocol..."; counts how often it is shown.
struct NmeaDialogStub {
  bool confirm = true;
  NmeaSelection values;
  int shown = 0;
  // The lambda captures this, so the stub must outlive every call made through the dialog it
  // returns.
  LinkProcedures::NmeaDialog Dialog() {
    return [this](NmeaSelection& s) {
      ++shown;
      // On confirm the caller's selection is overwritten; on cancel it is left as it was.
      if (confirm) s = values;
      return confirm;
    };
  }
};

TEST(LinkSendNmeaSentence, WritesTheFramedSentenceAndDrains) {
  struct Case {
    const char* text;
    std::string wire;
  } cases[] = {
      {"PVLK105,01", "\r\n$PVLK105,01*18\r\n"},
      {"", "\r\n$*00\r\n"},
      {"PVLK100,0,38400,8,1,0", Sentence("PVLK100,0,38400,8,1,0")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LinkFixture fx;
    ASSERT_TRUE(fx.OpenFeed());
    fx.link.SendNmeaSentence(c.text);
    // Each sentence write is followed by a single 20 ms drain settle.
    EXPECT_EQ(fx.Events(), (Events{WireOf(c.wire), "wait 20"}));
  }
}

TEST(LinkSetNmeaMode, EnableSwitchesTheHostToTheChosenRateAndAsksForDevelopmentData) {
  LinkFixture fx;
  ASSERT_TRUE(fx.OpenFeed());
  fx.OpenLog();
  fx.Start();
  NmeaDialogStub dialog;
  // Rates set at indices 0, 2 and 9 land in those pair positions of the payload.
  dialog.values.rates[0] = 1;
  dialog.values.rates[2] = 5;
  dialog.values.rates[9] = 255;
  dialog.values.useChecksums = true;
  dialog.values.baud = "4800";
  dialog.values.developmentData = true;
  // Mode 2 asks the dialog, sends the mode at the current rate, waits, stores and reopens at the
  // chosen rate, waits 2000 ms and only then sends PVLK105, because development data was asked
  // for.
  fx.link.SetNmeaMode(2, dialog.Dialog());
  const Events expected = {
      WireOf(SetNmeaModePayload(2, {1, 0, 5, 0, 0, 0, 0, 0, 0, 255}, true, 4800)),
      "log Sent MID_SetNMEAMode Message: Enable\n",
      "wait 20",
      "wait 267",
      "set MeasSerialBaud=4800",
      "close",
      "open 4800",
      "title",
      "title",
      "wait 2000",
      WireOf(Sentence("PVLK105,01")),
      "wait 500",
  };
  // The log line appears because OpenLog and Start ran; the next test skips them and expects no
  // log entry.
  EXPECT_EQ(fx.Events(), expected);
  EXPECT_EQ(dialog.shown, 1);
  // Sending the mode ends automatic detection.
  EXPECT_FALSE(fx.core->state.autoDetection);
}

TEST(LinkSetNmeaMode, EnableWithoutDevelopmentDataSendsNoPvlk105) {
  LinkFixture fx;
  ASSERT_TRUE(fx.OpenFeed());
  NmeaDialogStub dialog;
  dialog.values.baud = "9600";
  fx.link.SetNmeaMode(2, dialog.Dialog());
  const Events expected = {
      WireOf(SetNmeaModePayload(2, {}, false, 9600)),
      "wait 20",
      "wait 267",
      "set MeasSerialBaud=9600",
      "close",
      "open 9600",
      "title",
      "title",
  };
  EXPECT_EQ(fx.Events(), expected);
}

TEST(LinkSetNmeaMode, OnAndOffSendTheModeWithoutMovingTheHost) {
  struct Case {
    int mode;
    bool dialogShown;
    Bytes payload;
    const char* logged;
  } cases[] = {
      {0, true, SetNmeaModePayload(0, {2, 2}, false, 38400),
       "log Sent MID_SetNMEAMode Message: On\n"},
      // Off never asks: no messages, no checksums, 19200.
      {1, false, SetNmeaModePayload(1, {}, false, 19200),
       "log Sent MID_SetNMEAMode Message: Off\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    LinkFixture fx;
    ASSERT_TRUE(fx.OpenFeed());
    fx.OpenLog();
    fx.Start();
    NmeaDialogStub dialog;
    dialog.values.rates[0] = dialog.values.rates[1] = 2;
    dialog.values.baud = "38400";
    // Modes 0 and 1 send at the current rate and store no settings, so the host stays at 19200.
    fx.link.SetNmeaMode(c.mode, dialog.Dialog());
    EXPECT_EQ(fx.Events(), (Events{WireOf(c.payload), c.logged, "wait 20", "wait 267"}));
    EXPECT_EQ(dialog.shown, c.dialogShown ? 1 : 0);
    EXPECT_EQ(fx.Baud(), "19200");
    EXPECT_FALSE(fx.core->state.autoDetection);
  }
}

TEST(LinkSetNmeaMode, CancelledDialogSendsStoresAndLogsNothing) {
  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    LinkFixture fx;
    ASSERT_TRUE(fx.OpenFeed());
    fx.OpenLog();
    fx.Start();
    NmeaDialogStub dialog;
    dialog.confirm = false;
    // Cancelling must leave automatic detection on and put nothing in the trace, not even a log
    // line.
    fx.link.SetNmeaMode(mode, dialog.Dialog());
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_EQ(fx.Events(), Events{});
    EXPECT_TRUE(fx.core->state.autoDetection);
  }
}

TEST(LinkSetNmeaMode, DisableGoesBackToBinaryAt38400) {
  LinkFixture fx;
  ASSERT_TRUE(fx.OpenFeed());
  fx.OpenLog();
  fx.Start();
  // Mode 3 takes no dialog: it stores 38400 8N1 first, sends the PVLK100 sentence at the old rate,
  // waits for it to leave and then reopens.
  fx.link.SetNmeaMode(3);
  const Events expected = {
      "set MeasSerialBaud=38400",
      "set MeasSerialDBits=8",
      "set MeasSerialSBits=1",
      "set MeasSerialParity=N",
      WireOf(Sentence("PVLK100,0,38400,8,1,0")),  // still at 19200
      "wait 20",
      "wait 242",  // the sentence's 29 bytes at 1200 baud
      "close",
      "open 38400",
      "title",
      "log $PVLK100... sent to switch to Velk protocol at 38400\n",
  };
  EXPECT_EQ(fx.Events(), expected);
}

TEST(LinkSetNmeaMode, BreakFallsBackTo9600UnlessAlreadyThere) {
  {
    LinkFixture fx;
    ASSERT_TRUE(fx.OpenFeed());
    fx.OpenLog();
    fx.Start();
    // Mode 4 sends a serial break; away from 9600 it also stores 9600 8N1, reopens and shows the
    // note box.
    fx.link.SetNmeaMode(4);
    const Events expected = {
        "set MeasSerialBaud=9600",
        "set MeasSerialDBits=8",
        "set MeasSerialParity=N",
        "set MeasSerialSBits=1",
        "title",
        "wait 50",
        "close",
        "open 9600",
        "title",
        "box Note: " + fx.portPath +
            " baud rate changed to 9600.\nIf not receiving data, try using "
            "menu item\nAction/Synchronize Protocol and Baud Rate.",
        "log Rodozavu sent a Serial Break signal\n",
    };
    EXPECT_EQ(fx.Events(), expected);
    // The reopening ended the break with the old source.
    EXPECT_EQ(fx.timers.Find(kTimerBreakEnd), 0);
  }
  {
    LinkFixture fx("9600");
    ASSERT_TRUE(fx.OpenFeed());
    fx.OpenLog();
    fx.Start();
    fx.link.SetNmeaMode(4);
    // Already at 9600, only the log line appears: no settings, no reopen and no box.
    EXPECT_EQ(fx.Events(), (Events{"log Rodozavu sent a Serial Break signal\n"}));
    // The break ends on its own 50 ms tick.
    EXPECT_NE(fx.Serial()->breakTimerId, 0);
    // Firing the break-end timer clears the source's break timer id.
    EXPECT_TRUE(fx.timers.FireKind(kTimerBreakEnd));
    EXPECT_EQ(fx.Serial()->breakTimerId, 0);
  }
}

TEST(LinkSetNmeaMode, IllegalModesAreOnlyLogged) {
  // Modes above 4 and negative modes reach the illegal-mode branch before any dialog is shown.
  for (int mode : {5, 255, -1}) {
    SCOPED_TRACE(mode);
    LinkFixture fx;
    ASSERT_TRUE(fx.OpenFeed());
    fx.OpenLog();
    fx.Start();
    NmeaDialogStub dialog;
    fx.link.SetNmeaMode(mode, dialog.Dialog());
    EXPECT_EQ(fx.Events(), (Events{"log Illegal NMEA mode operation\n"}));
    EXPECT_EQ(dialog.shown, 0);
  }
}

TEST(LinkSetNmeaMode, ToNmeaAndBackTheHostFollowsAndDataIsReadAtEachRate) {
  LinkFixture fx;
  ASSERT_TRUE(fx.OpenFeed());
  NmeaDialogStub dialog;
  dialog.values.baud = "4800";
  fx.link.SetNmeaMode(2, dialog.Dialog());
  EXPECT_EQ(fx.pty.SlaveSpeed(), 4800);
  EXPECT_EQ(fx.Baud(), "4800");

  // Writes the bytes on the pty, then fires read polls for up to 100 rounds of at most 20 ms each
  // until a new record of the wanted type is notified; clearing first keeps older records from
  // counting.
  auto receive = [&](const std::string& bytes, int type) {
    fx.services.notifications.clear();
    if (!fx.pty.Write(bytes)) return false;
    for (int round = 0; round < 100; ++round) {
      for (const auto& n : fx.services.notifications)
        if (n.code == kNewRecord && n.record.type == type) return true;
      fx.pty.WaitSlaveReadable(20);
      fx.timers.FireKind(kTimerReadPoll);
    }
    return false;
  };
  // A text line read at 4800 shows the host really moved with the receiver.
  EXPECT_TRUE(receive("$GPGGA,1,2,3*00\r\n", 255));

  fx.link.SetNmeaMode(3);
  EXPECT_EQ(fx.pty.SlaveSpeed(), 38400);
  EXPECT_EQ(fx.Baud(), "38400");
  NavigationSection nav{};
  nav.id = 2;
  nav.week = 1234;
  // A binary navigation frame read at 38400 shows the host followed the switch back.
  EXPECT_TRUE(receive(FrameOf(EncodeNavigation(nav)), 2));
}

// What each synchronisation attempt looks like in the trace.
void AddAttempt(Events& events, const char* rate, const std::string& wire, int waitMs) {
  events.push_back("close");
  events.push_back(std::string("set MeasSerialBaud=") + rate);
  events.push_back(std::string("open ") + rate);
  events.push_back("title");
  events.push_back(wire);
  events.push_back("wait 20");
  events.push_back("wait " + std::to_string(waitMs));
}

TEST(LinkSynchronizeProtocol, TriesEveryRateBothWaysAndEndsAtTheGenerationsRate) {
  struct Case {
    int generation;
    const char* sentence;
    const char* target;
    Bytes setPort;
  } cases[] = {
      {2, "PVLK100,0,38400,8,1,0", "38400", {134, 0x00, 0x00, 0x96, 0x00, 8, 1, 0, 0}},
      {1, "PVLK100,0,19200,8,1,0", "19200", {134, 0x00, 0x00, 0x4B, 0x00, 8, 1, 0, 0}},
      {0, "PVLK100,0,19200,8,1,0", "19200", {134, 0x00, 0x00, 0x4B, 0x00, 8, 1, 0, 0}},
  };
  const char* rates[] = {"1200", "2400", "4800", "9600", "19200", "38400", "57600"};
  const int nmeaWaits[] = {251, 126, 63, 32, 16, 8, 6};
  // At every rate the binary attempt waits less than the sentence attempt does.
  const int binaryWaits[] = {142, 71, 36, 18, 9, 5, 3};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.generation);
    LinkFixture fx;
    ASSERT_TRUE(fx.OpenFeed());
    // Every reopening puts the generation back to "detecting"; the target must not move.
    fx.core->state.autoDetection = true;
    // Generation 2 ends at 38400 and generations 0 and 1 at 19200, as the case table gives.
    fx.Generation() = c.generation;
    fx.link.SynchronizeProtocol();
    Events expected;
    // All seven rates are tried with the sentence first, then all seven again with the binary
    // set-port payload.
    for (int i = 0; i < 7; ++i)
      AddAttempt(expected, rates[i], WireOf(Sentence(c.sentence)), nmeaWaits[i]);
    for (int i = 0; i < 7; ++i) AddAttempt(expected, rates[i], WireOf(c.setPort), binaryWaits[i]);
    // After the last attempt come a 50 ms wait, a close and a reopen at the target rate.
    for (const char* e : {"wait 50", "close"}) expected.push_back(e);
    expected.push_back(std::string("set MeasSerialBaud=") + c.target);
    expected.push_back(std::string("open ") + c.target);
    expected.push_back("title");
    EXPECT_EQ(fx.Events(), expected);
    EXPECT_EQ(fx.pty.SlaveSpeed(), std::stoi(c.target));
    EXPECT_EQ(fx.feed->record.type, 0);
  }
}

TEST(LinkSetMainSerialPort, SendsTheNewSettingsStoresThemAndReopens) {
  LinkFixture fx;
  ASSERT_TRUE(fx.OpenFeed());
  int shown = 0;
  // The four texts are stored as MeasSerialBaud, DBits, SBits and Parity, as the trace shows.
  fx.link.SetMainSerialPort([&](SerialPortTexts& t) {
    ++shown;
    t = {"57600", "7", "2", "ODD"};
    return true;
  });
  const Events expected = {
      "set MeasSerialBaud=57600",
      "set MeasSerialDBits=7",
      "set MeasSerialParity=ODD",
      "set MeasSerialSBits=2",
      "title",
      WireOf(Bytes{134, 0x00, 0x00, 0xE1, 0x00, 7, 2, 1, 0}),  // sent before the settings
      "wait 20",
      "wait 142",
      "close",
      "open 57600",  // the host stays at 8N1 whatever was chosen
      "title",
  };
  EXPECT_EQ(fx.Events(), expected);
  EXPECT_EQ(shown, 1);

  fx.Start();
  // The second dialog declines, so its texts are not used: no trace, and the rate stays at 57600.
  fx.link.SetMainSerialPort([](SerialPortTexts& t) {
    t = {"4800", "8", "1", "NONE"};
    return false;
  });
  EXPECT_EQ(fx.Events(), Events{});
  EXPECT_EQ(fx.Baud(), "57600");
}

struct InitCase {
  const char* name;
  int generation;
  int resetMode;
  int rawTrack;
  int development;
  // Builds the expected trace from the initialisation payload worked out in the loop.
  Events (*expected)(const Bytes& init);
};

TEST(LinkInitializeReceiverLink, RateChangesAroundTheInitialisation) {
  const InitCase cases[] = {
      {"generation 2 with raw track data moves to 57600 first", 2, 2, 1, 0,
       [](const Bytes& init) {
         return Events{
             "set MeasSerialBaud=57600",
             "title",
             WireOf(Bytes{134, 0x00, 0x00, 0xE1, 0x00, 8, 1, 0, 0}),
             "wait 20",
             "wait 142",
             "close",
             "open 57600",
             "title",
             "wait 2000",
             WireOf(init),
             "wait 20",
         };
       }},
      {"generation 2 with development data moves to 57600 first", 2, 3, 0, 1,
       [](const Bytes& init) {
         return Events{"set MeasSerialBaud=57600",
                       "title",
                       WireOf(Bytes{134, 0x00, 0x00, 0xE1, 0x00, 8, 1, 0, 0}),
                       "wait 20",
                       "wait 142",
                       "close",
                       "open 57600",
                       "title",
                       "wait 2000",
                       WireOf(init),
                       "wait 20"};
       }},
      {"factory reset ends at 38400", 2, 4, 1, 1,
       [](const Bytes& init) {
         return Events{WireOf(init), "wait 20",    "wait 276", "close", "set MeasSerialBaud=38400",
                       "title",      "open 38400", "title"};
       }},
      {"generation 1 keeps its rate", 1, 2, 1, 1,
       [](const Bytes& init) {
         return Events{WireOf(init), "wait 20"};
       }},
      {"generation 2 without extra output keeps its rate", 2, 0, 0, 0,
       [](const Bytes& init) {
         return Events{WireOf(init), "wait 20"};
       }},
  };
  for (const InitCase& c : cases) {
    SCOPED_TRACE(c.name);
    LinkFixture fx;
    // The stored ReceiverInit settings feed the payload; UseDOSTime 1 makes it take its time from
    // the fake clock.
    fx.profile.WriteText("ReceiverInit", "X", "-2700000");
    fx.profile.WriteText("ReceiverInit", "Y", "100");
    fx.profile.WriteText("ReceiverInit", "Z", "7");
    fx.profile.WriteText("ReceiverInit", "Clock", "96000");
    fx.profile.WriteInt("ReceiverInit", "UseDOSTime", 1);
    fx.profile.WriteInt("ReceiverInit", "Channels", 12);
    fx.profile.WriteInt("ReceiverInit", "ResetMode", c.resetMode);
    fx.profile.WriteInt("ReceiverInit", "EnableRawTrackMessages", c.rawTrack);
    fx.profile.WriteInt("ReceiverInit", "EnableDebugMessages", c.development);
    ASSERT_TRUE(fx.OpenFeed());
    fx.Generation() = c.generation;
    fx.link.InitializeReceiverLink();
    // Reset mode picks the low bits, and raw track and development data add 0x10 and 0x20; mode 2
    // with raw track only gives 0x02 | 0x10 = 0x12.
    const uint8_t modeBits[] = {0x00, 0x02, 0x03, 0x04, 0x08};
    const uint8_t flags = static_cast<uint8_t>(modeBits[c.resetMode] | (c.rawTrack ? 0x10 : 0) |
                                               (c.development ? 0x20 : 0));
    // -2700000 is 0xFFD6CD20; week 2288, Tuesday 22:30:00 UTC on the computer clock,
    // 18 leap seconds later in GPS time.
    const Bytes init = {128,  0xFF, 0xD6, 0xCD, 0x20, 0,    0,    0,    100,  0,    0,  0,    7,
                        0x00, 0x01, 0x77, 0x00, 0x01, 0x83, 0x4B, 0xA8, 0x08, 0xF0, 12, flags};
    // In these cases, generation 2 with raw track or development data moves to 57600 before
    // sending, reset mode 4 sends first and ends at 38400, and the rest send at the current rate.
    EXPECT_EQ(fx.Events(), c.expected(init));
  }
}

TEST(LinkProcedures, NothingHappensUnlessTheMeasuredFeedReadsASerialPort) {
  struct Case {
    const char* name;
    void (*arrange)(LinkFixture&);
  } cases[] = {
      {"source switched to a file",
       [](LinkFixture& fx) { fx.profile.WriteInt("Data Sources", "MeasSource", 0); }},
      {"feed closed", [](LinkFixture& fx) { fx.feed->Close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinkFixture fx;
    ASSERT_TRUE(fx.OpenFeed());
    fx.OpenLog();
    c.arrange(fx);
    fx.Start();
    NmeaDialogStub dialog;
    int portDialogs = 0;
    fx.link.SendNmeaSentence("PVLK105,01");
    // Every mode, including the illegal 5, stays silent here, with not even the illegal-mode log
    // line.
    for (int mode = 0; mode <= 5; ++mode) fx.link.SetNmeaMode(mode, dialog.Dialog());
    fx.link.SynchronizeProtocol();
    // The lambda counts its calls, so 0 afterwards means the port dialog never opened.
    fx.link.SetMainSerialPort([&](SerialPortTexts&) { return ++portDialogs > 0; });
    fx.link.InitializeReceiverLink();
    EXPECT_EQ(fx.Events(), Events{});
    EXPECT_EQ(dialog.shown, 0);
    EXPECT_EQ(portDialogs, 0);
    EXPECT_EQ(fx.Baud(), "19200");
  }
}

}  // namespace
