/*
 * Checks DispatchBinary and DispatchText, which decode one received payload into a MessageRecord
 * and ProgramState and report through hooks. The fixture keeps one record, state and
 * RecordingHooks for a whole test, so a test can dispatch twice and see what the second message
 * leaves of the first; Binary and Text only adapt vectors and strings to the pointer-and-int
 * calls. The parameterized suite pairs each identifier and software generation with the single
 * section it must fill, and NonZeroSections shows every section at once. Other tests cover unknown
 * identifiers, rejected lengths, time fields, generation detection, the receiver-manager forms,
 * the ok-to-send port and text mode.
 */
#include "protocol/dispatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/receiver_message_encoder.h"
#include "support/recording_hooks.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reads every byte of the object's storage, padding included, so a section passes only if all of
// its storage is zero, not just its named fields.
template <typename Section>
bool AllZero(const Section& section) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&section);
  for (size_t i = 0; i < sizeof section; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// Names of the record's sections that hold anything but zeros.
std::string NonZeroSections(const MessageRecord& r) {
  // Names are joined with commas in the fixed order of the checks below: navigation and tracker
  // both set give "navigation,tracker", and an all-zero record gives the empty string the tests
  // compare against.
  std::string names;
  auto check = [&names](bool zero, const char* name) {
    if (!zero) names += std::string(names.empty() ? "" : ",") + name;
  };
  check(AllZero(r.navigation), "navigation");
  check(AllZero(r.tracker), "tracker");
  check(AllZero(r.rawTrack), "rawTrack");
  check(AllZero(r.softwareVersion), "softwareVersion");
  check(AllZero(r.clockStatus), "clockStatus");
  check(AllZero(r.subframe), "subframe");
  check(AllZero(r.throughput), "throughput");
  check(AllZero(r.error), "error");
  check(AllZero(r.ack), "ack");
  check(AllZero(r.nak), "nak");
  check(AllZero(r.visibleList), "visibleList");
  check(AllZero(r.almanac), "almanac");
  check(AllZero(r.ephemeris), "ephemeris");
  check(AllZero(r.rawDgps), "rawDgps");
  check(AllZero(r.okToSend), "okToSend");
  check(AllZero(r.rxMgrShort), "rxMgrShort");
  check(AllZero(r.rxMgrLong), "rxMgrLong");
  check(AllZero(r.dgpsStatus), "dgpsStatus");
  check(AllZero(r.dev28), "dev28");
  check(AllZero(r.dev29), "dev29");
  check(AllZero(r.dev30), "dev30");
  check(AllZero(r.dev31), "dev31");
  return names;
}

// Members live for one test, so consecutive Binary or Text calls share record and state; this is
// what lets a test see whether a message clears the one before it.
class DispatchTest : public ::testing::Test {
 protected:
  // With no port the payload is only decoded; OkToSendReachesThePort shows nothing reaches a
  // target then. The size is narrowed to int, the length type DispatchBinary takes.
  int Binary(const Bytes& payload, OkToSendTarget* port = nullptr) {
    return DispatchBinary(record, payload.data(), static_cast<int>(payload.size()), port, state,
                          hooks);
  }
  int Text(const std::string& line) {
    return DispatchText(record, reinterpret_cast<const uint8_t*>(line.data()),
                        static_cast<int>(line.size()), state, hooks);
  }

  MessageRecord record;
  ProgramState state;
  RecordingHooks hooks;
};

// A full-size payload of 0x5A bytes after the identifier: every field is non-zero.
Bytes Filled(uint8_t id, size_t length = 255) {
  Bytes payload(length, 0x5A);
  // Byte 0 is the identifier the dispatcher switches on; the default length of 255 is the largest
  // accepted, since OutOfRangeLengthsTouchNothing rejects 256.
  payload[0] = id;
  payload[1] = 0x03;  // keeps counts small enough to stay within 255 bytes
  return payload;
}

// One row of the suite: the RxSoftwareGeneration set before dispatch and the exact NonZeroSections
// result expected, where an empty name means the message fills no section.
struct SectionCase {
  uint8_t id;
  int generation;
  const char* section;
};

class DispatchSection : public DispatchTest, public ::testing::WithParamInterface<SectionCase> {};

TEST_P(DispatchSection, FillsOnlyItsSectionAndTheNextMessageClearsIt) {
  // Set before dispatch because identifier 19 is decoded according to the generation; rows for
  // other identifiers use 2.
  state.RxSoftwareGeneration = GetParam().generation;
  Binary(Filled(GetParam().id));
  EXPECT_EQ(record.type, GetParam().id);
  EXPECT_EQ(NonZeroSections(record), GetParam().section);
  Binary({34});  // unknown: carries no section
  EXPECT_EQ(record.type, 34);
  // Even a message that fills no section must leave every section zero, so the section the
  // previous message filled does not survive.
  EXPECT_EQ(NonZeroSections(record), "");
}

// Identifiers 1 and 2 share navigation, and 3, 4 and 23 share tracker. With the 255-byte Filled
// payload, 19 fills rxMgrLong at generations 1 and 2 and nothing at 0; the short form needs the
// 24-byte payload tested below. Identifiers 16, 32, 33, 35 and 255 are accepted but fill no
// section.
INSTANTIATE_TEST_SUITE_P(
    AllReceived, DispatchSection,
    ::testing::Values(
        SectionCase{1, 2, "navigation"}, SectionCase{2, 2, "navigation"},
        SectionCase{3, 2, "tracker"}, SectionCase{4, 2, "tracker"}, SectionCase{5, 2, "rawTrack"},
        SectionCase{6, 2, "softwareVersion"}, SectionCase{7, 2, "clockStatus"},
        SectionCase{8, 2, "subframe"}, SectionCase{9, 2, "throughput"}, SectionCase{10, 2, "error"},
        SectionCase{11, 2, "ack"}, SectionCase{12, 2, "nak"}, SectionCase{13, 2, "visibleList"},
        SectionCase{14, 2, "almanac"}, SectionCase{15, 2, "ephemeris"}, SectionCase{16, 2, ""},
        SectionCase{17, 2, "rawDgps"}, SectionCase{18, 2, "okToSend"},
        SectionCase{19, 1, "rxMgrLong"}, SectionCase{19, 2, "rxMgrLong"}, SectionCase{19, 0, ""},
        SectionCase{23, 2, "tracker"}, SectionCase{27, 2, "dgpsStatus"},
        SectionCase{28, 2, "dev28"}, SectionCase{29, 2, "dev29"}, SectionCase{30, 2, "dev30"},
        SectionCase{31, 2, "dev31"}, SectionCase{32, 2, ""}, SectionCase{33, 2, ""},
        SectionCase{35, 2, ""}, SectionCase{255, 2, ""}),
    [](const auto& info) {
      // Identifier and generation together keep the names unique, since identifier 19 appears
      // three times: Id19Gen0, Id19Gen1, Id19Gen2.
      return "Id" + std::to_string(info.param.id) + "Gen" + std::to_string(info.param.generation);
    });

TEST_F(DispatchTest, ShortRxMgrFormClearsToo) {
  state.RxSoftwareGeneration = 1;
  // 24 bytes at generation 1 select the short receiver-manager form, which the 255-byte rows never
  // reach.
  Binary(Filled(19, 24));
  EXPECT_EQ(NonZeroSections(record), "rxMgrShort");
  // A bare navigation identifier must clear rxMgrShort; that single byte is already enough for
  // navigation to count as non-zero.
  Binary({2});
  EXPECT_EQ(NonZeroSections(record), "navigation");
}

TEST_F(DispatchTest, UnknownIdentifiersAreReported) {
  for (int id : {0, 20, 22, 24, 26, 34, 36, 128, 132, 254}) {
    // New hooks for each identifier, so the size check counts only that identifier's log lines.
    RecordingHooks fresh;
    DispatchBinary(record, Bytes{static_cast<uint8_t>(id), 1, 2}.data(), 3, nullptr, state, fresh);
    EXPECT_EQ(record.type, id);
    ASSERT_EQ(fresh.logText.size(), 1u) << id;
    EXPECT_EQ(fresh.logText[0], "Comm: Received Unknown Message Type\n");
    // The trace receives the same text as the log.
    EXPECT_EQ(fresh.traceText, fresh.logText);
  }
}

// Unlike the unknown identifiers, these return 1 and log nothing, even with a three-byte body.
TEST_F(DispatchTest, AcceptedButUnusedIdentifiersAreSilent) {
  for (uint8_t id : {16, 32, 33, 35}) {
    EXPECT_EQ(Binary({id, 7, 7}), 1);
    EXPECT_EQ(record.type, id);
  }
  EXPECT_TRUE(hooks.logText.empty());
  EXPECT_TRUE(hooks.traceText.empty());
}

TEST_F(DispatchTest, OutOfRangeLengthsTouchNothing) {
  Binary(Filled(2, 41));
  const NavigationSection before = record.navigation;
  const Bytes big(256, 2);
  // A length of 256, zero or a negative value, and a null pointer, each make both dispatchers
  // return 0.
  EXPECT_EQ(DispatchBinary(record, big.data(), 256, nullptr, state, hooks), 0);
  EXPECT_EQ(DispatchBinary(record, big.data(), 0, nullptr, state, hooks), 0);
  EXPECT_EQ(DispatchBinary(record, big.data(), -5, nullptr, state, hooks), 0);
  EXPECT_EQ(DispatchBinary(record, nullptr, 10, nullptr, state, hooks), 0);
  EXPECT_EQ(DispatchText(record, big.data(), 256, state, hooks), 0);
  EXPECT_EQ(DispatchText(record, nullptr, 4, state, hooks), 0);
  // Type, navigation bytes and log are as they were before the rejected calls, so a rejected call
  // changes neither the type nor the section.
  EXPECT_EQ(record.type, 2);
  EXPECT_EQ(std::memcmp(&before, &record.navigation, sizeof before), 0);
  EXPECT_TRUE(hooks.logText.empty());
}

// HasTime, Week and Tow read the section that record.type selects, so the same accessors follow
// navigation, then tracker, then a type that has no time.
TEST_F(DispatchTest, TimeReferencesFollowTheType) {
  NavigationSection nav{};
  nav.id = 2;
  nav.week = 1234;
  nav.tow = 56789;
  Binary(EncodeNavigation(nav));
  EXPECT_TRUE(record.HasTime());
  EXPECT_EQ(record.Week(), 1234);
  EXPECT_EQ(record.Tow(), 56789u);

  TrackerSection tracker{};
  tracker.id = 3;
  tracker.week = 99;
  tracker.tow = 7;
  // Identifier 3 moves the time to the tracker section, and navigation, filled by the previous
  // message, is zero again.
  Binary(EncodeTracker(tracker));
  EXPECT_EQ(record.Week(), 99);
  EXPECT_EQ(record.Tow(), 7u);
  EXPECT_TRUE(AllZero(record.navigation));

  tracker.id = 4;
  tracker.channelCount = 1;
  // The compact encoding writes identifier 23 whatever tracker.id holds. Type 23 carries no time:
  // Week and Tow return 0 though the section given to the encoder had week 99 and tow 7.
  Binary(EncodeCompactTracker(tracker));
  EXPECT_EQ(record.type, 23);
  EXPECT_FALSE(record.HasTime());
  EXPECT_EQ(record.Week(), 0);
  EXPECT_EQ(record.Tow(), 0u);
}

TEST_F(DispatchTest, SecondNavigationMessageReplacesTheFirst) {
  NavigationSection nav{};
  nav.id = 2;
  nav.satellitesInFix = 3;
  nav.satellites[0] = 5;
  nav.satellites[1] = 6;
  nav.satellites[2] = 7;
  const Bytes full = EncodeNavigation(nav);
  Binary(full);
  Binary(Bytes(full.begin(), full.begin() + 30));
  // satellites[1] and [2] read 0, not the 6 and 7 of the first message: the section is rebuilt for
  // each message rather than merged with what was there.
  EXPECT_EQ(record.navigation.satellites[0], 5);
  EXPECT_EQ(record.navigation.satellites[1], 0);
  EXPECT_EQ(record.navigation.satellites[2], 0);
}

// The version text alone decides the generation: "1.2.3" gives 1, "2.0.1 GSW2" gives 2, and both
// "X" and the empty string give 0.
TEST_F(DispatchTest, SoftwareVersionSetsTheGeneration) {
  const struct {
    const char* text;
    int generation;
  } cases[] = {{"1.2.3", 1}, {"2.0.1 GSW2", 2}, {"X", 0}, {"", 0}};
  for (const auto& c : cases) {
    // -1 matches no expected value, so each case proves the dispatcher wrote the generation
    // instead of leaving the previous case's.
    state.RxSoftwareGeneration = -1;
    Binary(EncodeSoftwareVersion(c.text));
    EXPECT_EQ(state.RxSoftwareGeneration, c.generation) << c.text;
    EXPECT_STREQ(record.softwareVersion.text, c.text);
  }
}

// form names the one section expected to be filled, or is empty for neither; generationAfter is
// RxSoftwareGeneration after dispatch, since decoding this message can change it.
struct RxMgrCase {
  int generation;
  size_t length;
  const char* form;  // "short", "long" or ""
  int generationAfter;
};

class DispatchRxMgr : public DispatchTest, public ::testing::WithParamInterface<RxMgrCase> {};

TEST_P(DispatchRxMgr, GenerationChoosesTheForm) {
  state.RxSoftwareGeneration = GetParam().generation;
  Bytes payload = Filled(19, GetParam().length);
  Binary(payload);
  EXPECT_EQ(record.type, 19);
  const std::string form = GetParam().form;
  EXPECT_EQ(AllZero(record.rxMgrShort), form != "short");
  EXPECT_EQ(AllZero(record.rxMgrLong), form != "long");
  EXPECT_EQ(state.RxSoftwareGeneration, GetParam().generationAfter);
  EXPECT_TRUE(hooks.logText.empty());
}

// At generation 1, 24 bytes decode short and keep 1, 65 bytes decode long and raise it to 2, and
// 45 bytes decode long but set it to 0. At generation 2 even 24 bytes decode long. Generations 0
// and -1 decode neither form and stay as they were. No case logs anything.
INSTANTIATE_TEST_SUITE_P(Forms, DispatchRxMgr,
                         ::testing::Values(RxMgrCase{1, 24, "short", 1},
                                           RxMgrCase{1, 65, "long", 2}, RxMgrCase{1, 45, "long", 0},
                                           RxMgrCase{2, 65, "long", 2}, RxMgrCase{2, 24, "long", 2},
                                           RxMgrCase{0, 65, "", 0}, RxMgrCase{-1, 24, "", -1}));

TEST_F(DispatchTest, OkToSendReachesThePort) {
  RecordingOkToSend port;
  Binary(EncodeOkToSend(0), &port);
  Binary(EncodeOkToSend(1), &port);
  Binary(EncodeOkToSend(1));  // no port: decoded only
  // The port got only the two flags dispatched with it, in order; the third call still updates
  // record.okToSend.
  EXPECT_EQ(port.flags, (std::vector<int>{0, 1}));
  EXPECT_EQ(record.okToSend.flag, 1);
}

TEST_F(DispatchTest, TextLineDropsItsLineEnd) {
  // A text line returns 1 and sets type 255, the same type as a binary text message; the CR LF is
  // not stored.
  EXPECT_EQ(Text("AB\r\n"), 1);
  EXPECT_EQ(record.type, 255);
  EXPECT_EQ(state.AsciiTextLength, 2);
  EXPECT_STREQ(state.AsciiText, "AB");
  // 254 bytes is the longest line the receiver delivers; after the CR LF is dropped, all 252
  // remaining bytes are kept.
  const std::string longest = "$" + std::string(251, 'q') + "\r\n";
  Text(longest);
  EXPECT_EQ(state.AsciiTextLength, 252);
  EXPECT_EQ(std::string(state.AsciiText), longest.substr(0, 252));
}

TEST_F(DispatchTest, BinaryTextMessage) {
  Binary(EncodeText("hello"));
  EXPECT_EQ(record.type, 255);
  EXPECT_EQ(state.AsciiTextLength, 5);
  EXPECT_STREQ(state.AsciiText, "hello");
  // A bare identifier 255 yields empty text and length 0, so the previous text is cleared.
  Binary({255});
  EXPECT_EQ(state.AsciiTextLength, 0);
  EXPECT_STREQ(state.AsciiText, "");
  // 254 characters fill a 255-byte payload after the identifier; all are kept and the buffer stays
  // NUL-terminated.
  Binary(EncodeText(std::string(254, 'w')));
  EXPECT_EQ(state.AsciiTextLength, 254);
  EXPECT_EQ(std::strlen(state.AsciiText), 254u);
}

// textDataArrived counts switches from binary to text: a second line adds nothing, a navigation
// message clears textMode, a binary text message does not set it, and the next line counts again.
TEST_F(DispatchTest, TextModeSwitchIsAnnouncedOncePerSwitch) {
  Text("$A\r\n");
  Text("$B\r\n");
  EXPECT_EQ(hooks.textDataArrived, 1);
  EXPECT_TRUE(state.textMode);
  Binary({2});
  EXPECT_FALSE(state.textMode);
  Binary(EncodeText("binary text is not a switch"));
  EXPECT_EQ(hooks.textDataArrived, 1);
  Text("$C\r\n");
  EXPECT_EQ(hooks.textDataArrived, 2);
}

// A text line clears the section the previous binary message filled, like any other message.
TEST_F(DispatchTest, TextAfterBinaryClearsTheSection) {
  Binary(Filled(13));
  Text("$GPGSV\r\n");
  EXPECT_EQ(NonZeroSections(record), "");
}

}  // namespace
