/*
 * Tests the replay-file line parser. A line whose non-empty fields number seven is a position
 * line: seconds, x, y, z and three velocities become a type 1 navigation record timed from a base
 * week and tow. Any other field count makes a message line: a hex count, a hex message type and
 * hex payload bytes decoded as the wire payload. The counts are checked and the result tells a
 * record, a count mismatch or invalid data apart. Parse runs each line with fresh program state
 * and recording hooks.
 */
#include "feeds/csv_record_parser.h"

#include <gtest/gtest.h>

#include <cstring>

#include "protocol/program_state.h"
#include "recording_hooks.h"

namespace {

struct Parsed {
  CsvLineResult result;
  MessageRecord record;
};

// The result is preset only to give Parsed a value and is overwritten. The default base is week 0,
// tow 0.
Parsed Parse(const std::string& line, CsvBaseTime base = {}) {
  ProgramState state;
  RecordingHooks hooks;
  Parsed p{CsvLineResult::kRecord, {}};
  p.result = ParseCsvLine(line.data(), line.size(), base, p.record, state, hooks);
  return p;
}

// Leading blanks and a sign are accepted and reading stops at the first character invalid for the
// base. No digits give 0, so "0x10" in base 16 is 0 and "FG" is 15. The out-of-range 2147483648 is
// expected back as INT32_MIN.
TEST(LenientNumber, ReadsLikeTheReplayFilesWant) {
  struct Case {
    const char* text;
    int base;
    int32_t value;
  } cases[] = {
      {"42", 10, 42},        {"  -17\n", 10, -17}, {"+5", 10, 5},     {"12abc", 10, 12},
      {"", 10, 0},           {"x9", 10, 0},        {"ff", 16, 255},   {"1A2", 16, 0x1A2},
      {"\t-a", 16, -10},     {"0x10", 16, 0},      {"FG", 16, 15},    {"2147483648", 10, INT32_MIN},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LenientNumber(c.text, std::strlen(c.text), c.base), c.value) << c.text;
}

TEST(CsvLine, PositionLineBecomesTrueNavigation) {
  // tow is the base 500 plus 12 s at 100 per second, 1700 hundredths. Each velocity field is
  // multiplied by 8: 1, -2 and 3 become 8, -16 and 24.
  Parsed p = Parse("12,-2700000,-4300000,3850000,1,-2,3\n", {1200, 500});
  ASSERT_EQ(p.result, CsvLineResult::kRecord);
  EXPECT_EQ(p.record.type, 1);
  EXPECT_EQ(p.record.navigation.id, 1);
  EXPECT_EQ(p.record.navigation.week, 1200);
  EXPECT_EQ(p.record.navigation.tow, 1700u);
  EXPECT_EQ(p.record.navigation.x, -2700000);
  EXPECT_EQ(p.record.navigation.z, 3850000);
  EXPECT_EQ(p.record.navigation.vx, 8);
  EXPECT_EQ(p.record.navigation.vy, -16);
  EXPECT_EQ(p.record.navigation.vz, 24);
  EXPECT_TRUE(p.record.HasTime());
}

TEST(CsvLine, TimeCarriesIntoTheWeekNumberAtAWholeWeek) {
  // A week is 604800 s = 60480000 hundredths.
  struct Case {
    const char* seconds;
    CsvBaseTime base;
    uint16_t week;
    uint32_t tow;
  } cases[] = {
      {"10", {1500, 60479800}, 1501, 800}, {"604799", {1500, 0}, 1500, 60479900},
      {"604800", {1500, 0}, 1501, 0},      {"0", {1500, 60479950}, 1500, 60479950},
      {"1209600", {1500, 100}, 1502, 100}, {"-10", {1500, 500}, 1499, 60479500},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(std::string(c.seconds) + ",1,2,3,1,1,1\n", c.base);
    ASSERT_EQ(p.result, CsvLineResult::kRecord) << c.seconds;
    EXPECT_EQ(p.record.navigation.week, c.week) << c.seconds << " from " << c.base.tow;
    EXPECT_EQ(p.record.navigation.tow, c.tow) << c.seconds << " from " << c.base.tow;
  }
}

TEST(CsvLine, EmptyFieldsDoNotCount) {
  // With the empty fields skipped, seven values remain, so this is a position line. vz is 6 × 8 =
  // 48.
  Parsed p = Parse(",,12,,1,2,3,,4,5,6\n");
  EXPECT_EQ(p.result, CsvLineResult::kRecord);
  EXPECT_EQ(p.record.type, 1);
  EXPECT_EQ(p.record.navigation.vz, 48);
}

TEST(CsvLine, TrailingCommaMakesAMessageLine) {
  // Eight fields: the line end after the comma is a field of its own.
  Parsed p = Parse("10,1,2,3,1,1,1,\n");
  EXPECT_EQ(p.result, CsvLineResult::kCountsNotEqual);
  EXPECT_EQ(p.record.type, 1);  // identifier field "1"
}

TEST(CsvLine, MessageLineIsDecodedAsTheWirePayload) {
  // Navigation, id 2, X = 0x00123456 big-endian: a raw copy would read it swapped.
  std::string line = "1f,2,0,12,34,56,ff,ff,ff,ff,0,0,0,1,0,0,0,0,0,0,4,5,0,4,b0,0,0,0,64,0";
  // 30 fields, so the count must be 32 = 0x20.
  line.replace(0, 2, "20");
  Parsed p = Parse(line + "\n");
  ASSERT_EQ(p.result, CsvLineResult::kRecord);
  EXPECT_EQ(p.record.type, 2);
  // X reading 0x123456 proves the payload bytes were taken big-endian. Y's four 0xff bytes read as
  // -1.
  EXPECT_EQ(p.record.navigation.x, 0x123456);
  EXPECT_EQ(p.record.navigation.y, -1);
  EXPECT_EQ(p.record.navigation.week, 1200);
  EXPECT_EQ(p.record.navigation.tow, 100u);
  EXPECT_EQ(p.record.navigation.Mode1, 4);
}

TEST(CsvLine, WrongCountStillStoresTheBytes) {
  // Count 9 disagrees with three fields, yet the type, hex b = 11, and the ack's command byte 0x88
  // are still stored.
  Parsed p = Parse("9,b,88\n");
  EXPECT_EQ(p.result, CsvLineResult::kCountsNotEqual);
  EXPECT_EQ(p.record.type, 11);
  EXPECT_EQ(p.record.ack.commandId, 0x88);
}

TEST(CsvLine, SingleFieldIsInvalid) {
  // One field, even an empty one, is invalid data, with or without a line end.
  EXPECT_EQ(Parse("\n").result, CsvLineResult::kInvalidData);
  EXPECT_EQ(Parse("7").result, CsvLineResult::kInvalidData);
  EXPECT_STREQ(CsvLineErrorText(CsvLineResult::kInvalidData), "Invalid data encountered.");
  EXPECT_STREQ(CsvLineErrorText(CsvLineResult::kCountsNotEqual), "Item counts not equal.");
}

TEST(CsvLine, OverlongMessageLineIsCutNeverOverrun) {
  std::string line = "0,ff";  // text message, then 1000 bytes of 'A'
  for (int i = 0; i < 1000; ++i) line += ",41";
  Parsed p = Parse(line);
  // More bytes than a record can hold are cut to fit, reported as a count mismatch, and the
  // message type is still set.
  EXPECT_EQ(p.result, CsvLineResult::kCountsNotEqual);
  EXPECT_EQ(p.record.type, 255);
}

}  // namespace
