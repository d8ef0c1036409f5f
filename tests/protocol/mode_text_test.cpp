/*
 * Tests the helpers that turn receiver status into text or yes/no answers: the navigation mode
 * text for a pair of mode bytes and a generation number, the validation word, whether a satellite
 * was used in the fix, and whether a tracker channel has signal. The mode text is checked as a
 * parameterised suite over a table of cases.
 */
#include "protocol/mode_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the table: the two mode bytes as sent, the generation number the text depends on, and
// the exact text expected back.
struct ModeCase {
  uint8_t Mode1;
  uint8_t Mode2;
  int generation;
  const char* text;
};

class NavigationModeTextTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(NavigationModeTextTest, Text) {
  const ModeCase& c = GetParam();
  // On failure the bytes are printed in hex and the generation in decimal, so the row is easy to
  // find in the table.
  EXPECT_EQ(NavigationModeText(c.Mode1, c.Mode2, c.generation), c.text)
      << "Mode1 0x" << std::hex << int{c.Mode1} << " Mode2 0x" << int{c.Mode2} << " gen "
      << std::dec << c.generation;
}

// The same bytes can give different text per generation: 0x84 reads "Full 3D+DGPS" for generation
// 1 but "3D+DGPS" for 2, and 0x07 with Mode2 0x01 adds "using sensor" only for generation 1. Mode2
// bits append clauses such as ", DR timed out".
INSTANTIATE_TEST_SUITE_P(
    Modes, NavigationModeTextTest,
    ::testing::Values(ModeCase{0x44, 0x00, 2, "Bad DOP"}, ModeCase{0xCC, 0x00, 1, "Bad DOP"},
                      ModeCase{0x44, 0x04, 1, "Bad DOP, DR timed out"},
                      ModeCase{0x84, 0x00, 2, "3D+DGPS"}, ModeCase{0x84, 0x00, 1, "Full 3D+DGPS"},
                      ModeCase{0x0C, 0x00, 1, "12 SV;DC"}, ModeCase{0x0C, 0x00, 0, "12 SV;DC"},
                      ModeCase{0x0C, 0x00, 2, "3D;DC"}, ModeCase{0x8D, 0x00, 1, "13 SV+DGPS;DC"},
                      ModeCase{0x00, 0x00, 1, "None"}, ModeCase{0x00, 0x00, 2, "NoNav"},
                      ModeCase{0x05, 0x00, -1, "Point 2D"}, ModeCase{0x06, 0x00, 1, "Point 3D"},
                      ModeCase{0x07, 0x00, 1, "DR"}, ModeCase{0x07, 0x01, 1, "DR using sensor"},
                      ModeCase{0x07, 0x01, 2, "DR"}, ModeCase{0x03, 0x00, 1, "3 SV"},
                      ModeCase{0x30, 0x00, 1, "48 SV"}, ModeCase{0x15, 0x00, 2, "LS2D(AltFilter)"},
                      ModeCase{0x26, 0x00, 2, "LS3D(AltUser)"},
                      ModeCase{0xBB, 0x00, 2, "3SV(AltForced)+DGPS;DC"},
                      ModeCase{0x01, 0x0C, 2, "1SV, DR timed out, edited by UI"},
                      ModeCase{0x04, 0x08, 1, "Full 3D, edited by UI"},
                      ModeCase{0x02, 0x02, 2, "2SV"}));

// Only bit 1 decides: 0x02 has just that bit set, and 0xFD has every bit but that one, so no other
// bit changes the result.
TEST(ValidationText, FollowsModeTwoBitOne) {
  EXPECT_STREQ(ValidationText(0x02), "Validated");
  EXPECT_STREQ(ValidationText(0xFD), "Unvalidated");
}

// Only the first satellitesInFix list entries are searched, and a zero slot never matches.
TEST(IsUsedInFix, OnlyTheCountedEntries) {
  NavigationSection nav{};
  nav.satellitesInFix = 3;
  nav.satellites[0] = 5;
  nav.satellites[1] = 0;
  nav.satellites[2] = 17;
  nav.satellites[3] = 22;
  EXPECT_TRUE(IsUsedInFix(nav, 5));
  EXPECT_TRUE(IsUsedInFix(nav, 17));
  EXPECT_FALSE(IsUsedInFix(nav, 22));  // beyond the count
  EXPECT_FALSE(IsUsedInFix(nav, 0));   // an empty slot is no satellite
  // A count of 200 is limited to the 12 slots, so slot 11 and the earlier slot 3 are both found.
  nav.satellitesInFix = 200;           // the count is as sent; the list has 12 slots
  nav.satellites[11] = 31;
  EXPECT_TRUE(IsUsedInFix(nav, 31));
  EXPECT_TRUE(IsUsedInFix(nav, 22));
}

// The answer comes from the channel's cno samples alone; AverageCNo 40 on channel 4 does not count
// as signal.
TEST(ChannelHasNoSignal, SumOfSamples) {
  TrackerSection tracker{};
  tracker.channels[3].cno[9] = 1;
  tracker.channels[4].AverageCNo = 40;  // only the samples count
  EXPECT_FALSE(ChannelHasNoSignal(tracker, 3));
  EXPECT_TRUE(ChannelHasNoSignal(tracker, 4));
  // Indices outside 0..11 report no signal rather than reading past the channel array.
  EXPECT_TRUE(ChannelHasNoSignal(tracker, -1));
  EXPECT_TRUE(ChannelHasNoSignal(tracker, 12));
}

}  // namespace
