/*
 * Tests for the almanac and ephemeris file code, which prints a ProgramState's tables as text
 * under a five-line header stamped from a clock, writes that text to disk, and parses it back into
 * outgoing messages. The fixture pins a fake clock to one instant, keeps the state on the heap and
 * writes into a temporary directory. Round-trip tests compare the loaded messages with
 * EncodeSetAlmanac and EncodeSetEphemeris applied to the same tables. The parse tests feed raw
 * strings to ParseAlmanacText and ParseEphemerisText to pin down which layouts are accepted, which
 * give the format error, and what a failed ephemeris load still returns.
 */
#include "document/almanac_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fake_clock.h"
#include "temp_dir.h"

namespace {

// Expected header for the fixture clock: five lines, the second carrying the collection time in
// the same form CalendarTimeText produces.
const char kAlmanacHeader[] =
    "//\n// Almanac Collection Time(UTC): Mon Dec 04 10:11:12 2000\n//\n//\n//\n";
const char kEphemerisHeader[] =
    "//\n// Ephemeris Collection Time(UTC): Mon Dec 04 10:11:12 2000\n//\n//\n//\n";
// A printed almanac row whose words are all zero, with fourteen numbers per row.
const char kZeroAlmanacLine[] = "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\n";

// Concatenates `times` copies; zero or a negative count gives an empty string.
std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// A data line of `count` numbers, the first `first`, the rest `rest`.
std::string Line(int count, const std::string& first, const std::string& rest) {
  // For example, Line(3, "1", "2") gives "1, 2, 2\n", and a count of 1 gives only `first` and the
  // newline.
  std::string line = first;
  for (int i = 1; i < count; ++i) line += ", " + rest;
  return line + "\n";
}

class AlmanacFilesTest : public ::testing::Test {
 protected:
  AlmanacFilesTest() : state(std::make_unique<ProgramState>()) {
    // With nowMs at zero, every header stamp reads epochAtZero, so the expected headers can be
    // fixed strings.
    clock.nowMs = 0;
    clock.epochAtZero = 975924672;  // Mon Dec 4 10:11:12 2000 UTC
  }

  // Distinct words everywhere, including ones above 0x7FFF.
  void FillTables() {
    for (int sv = 0; sv < kCollectionSatellites; ++sv) {
      for (int w = 0; w < kAlmanacWords; ++w) {
        // The cast wraps the sum modulo 65536, so many words land above 0x7FFF and exercise the
        // difference between signed almanac and unsigned ephemeris printing.
        state->AlmanacTable[sv][w] = static_cast<uint16_t>(sv * 2003 + w * 4099 + 17);
      }
      for (int w = 0; w < kEphemerisWords; ++w) {
        state->EphemerisTable[sv][w] = static_cast<uint16_t>(sv * 1009 + w * 3001 + 5);
      }
      // The first ephemeris word is read back as the satellite number, and zero lines are skipped.
      // Setting it to sv + 1 (1 to 32) keeps every row on load.
      state->EphemerisTable[sv][0] = static_cast<uint16_t>(sv + 1);
    }
  }

  FakeClock clock;
  std::unique_ptr<ProgramState> state;
  TempDir dir;
};

// CalendarTimeText reads the tm fields directly: tm_year 100 prints as 2000, tm_mon 11 as Dec, and
// tm_wday picks the day name. The second case checks month 0, weekday 0 and zero-padded day, hour
// and minute.
TEST(CalendarTimeTextTest, FixedEnglishForm) {
  std::tm t{};
  t.tm_year = 100;
  t.tm_mon = 11;
  t.tm_mday = 4;
  t.tm_wday = 1;
  t.tm_hour = 10;
  t.tm_min = 11;
  t.tm_sec = 12;
  EXPECT_EQ(CalendarTimeText(t), "Mon Dec 04 10:11:12 2000");
  t.tm_mon = 0;
  t.tm_mday = 30;
  t.tm_wday = 0;
  t.tm_hour = 0;
  t.tm_min = 0;
  t.tm_sec = 5;
  EXPECT_EQ(CalendarTimeText(t), "Sun Jan 30 00:00:05 2000");
}

// Almanac words print as signed 16-bit values: 0xFFFF becomes -1, 0x8000 becomes -32768, and
// 0x7FFF stays 32767. Only rows 0 and 1 are set, so the other 30 of the 32 rows print as zero
// lines.
TEST_F(AlmanacFilesTest, AlmanacTextHasHeaderAndSignedWords) {
  for (int w = 0; w < kAlmanacWords; ++w) state->AlmanacTable[0][w] = static_cast<uint16_t>(w + 1);
  state->AlmanacTable[1][0] = 0xFFFF;
  state->AlmanacTable[1][1] = 0x8000;
  state->AlmanacTable[1][2] = 0x7FFF;
  const std::string expected = std::string(kAlmanacHeader) +
                               "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14\n"
                               "-1, -32768, 32767, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\n" +
                               Repeat(kZeroAlmanacLine, 30);
  EXPECT_EQ(AlmanacFileText(*state, clock), expected);
}

// Ephemeris words print unsigned, 45 to a line (index 44 is the last). Row 0 is followed by 31
// all-zero rows.
TEST_F(AlmanacFilesTest, EphemerisTextHasHeaderAndUnsignedWords) {
  state->EphemerisTable[0][0] = 1;
  state->EphemerisTable[0][1] = 65535;
  state->EphemerisTable[0][2] = 40000;
  state->EphemerisTable[0][44] = 9;
  const std::string first =
      "1, 65535, 40000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
      "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9\n";
  const std::string text = EphemerisFileText(*state, clock);
  EXPECT_EQ(text, kEphemerisHeader + first + Repeat(Line(kEphemerisWords, "0", "0"), 31));
}

// Full round trip: the written file equals the in-memory text, and loading it yields the same
// bytes as encoding the tables directly. FillTables numbers every row 1 to 32, so all 32 ephemeris
// messages come back in row order.
TEST_F(AlmanacFilesTest, WrittenFilesLoadBackIntoTheSameWords) {
  FillTables();
  const std::string alm = dir.File("almanac.alm");
  const std::string eph = dir.File("ephemris.eph");
  ASSERT_EQ(WriteAlmanacFile(alm, *state, clock), "");
  ASSERT_EQ(WriteEphemerisFile(eph, *state, clock), "");
  EXPECT_EQ(TempDir::Read(alm), AlmanacFileText(*state, clock));

  const AlmanacLoad almanac = LoadAlmanacFile(alm);
  EXPECT_EQ(almanac.error, "");
  EXPECT_EQ(almanac.message, EncodeSetAlmanac(state->AlmanacTable));

  const EphemerisLoad ephemeris = LoadEphemerisFile(eph);
  EXPECT_EQ(ephemeris.error, "");
  ASSERT_EQ(ephemeris.messages.size(), 32u);
  for (int sv = 0; sv < kCollectionSatellites; ++sv) {
    EXPECT_EQ(ephemeris.messages[sv], EncodeSetEphemeris(state->EphemerisTable[sv])) << sv;
  }
}

TEST_F(AlmanacFilesTest, UnfilledEphemerisEntriesAreSkippedOnLoad) {
  FillTables();
  // Dropping row 2 shifts the later messages down by one, so message index 2 now comes from table
  // row 3.
  state->EphemerisTable[2][0] = 0;  // never received: its line starts with 0
  const EphemerisLoad load = ParseEphemerisText(EphemerisFileText(*state, clock));
  EXPECT_EQ(load.error, "");
  ASSERT_EQ(load.messages.size(), 31u);
  EXPECT_EQ(load.messages[1], EncodeSetEphemeris(state->EphemerisTable[1]));
  EXPECT_EQ(load.messages[2], EncodeSetEphemeris(state->EphemerisTable[3]));
}

// A successful write clears the pending name, so the same file is not written again. The notice
// strings are a title, a blank line, then the path.
TEST_F(AlmanacFilesTest, PendingFileIsWrittenOnceThenForgotten) {
  state->pendingAlmanacFile = dir.File("a.alm");
  state->pendingEphemerisFile = dir.File("e.eph");
  EXPECT_EQ(WritePendingAlmanacFile(*state, clock), "");
  EXPECT_EQ(WritePendingEphemerisFile(*state, clock), "");
  EXPECT_EQ(state->pendingAlmanacFile, "");
  EXPECT_EQ(state->pendingEphemerisFile, "");
  EXPECT_EQ(TempDir::Read(dir.File("a.alm")), AlmanacFileText(*state, clock));
  EXPECT_EQ(TempDir::Read(dir.File("e.eph")), EphemerisFileText(*state, clock));
  EXPECT_EQ(AlmanacWrittenNotice("/x/a.alm"), "Almanac Data Written to:\n\n/x/a.alm");
  EXPECT_EQ(EphemerisWrittenNotice("/x/e.eph"), "Ephemeris Data Written to:\n\n/x/e.eph");
}

TEST_F(AlmanacFilesTest, UnwritableFileKeepsThePendingName) {
  // Opening a path inside a directory that does not exist fails before anything is written, and
  // each pending name is left as it was.
  const std::string missing = dir.File("no-such-dir/a.alm");
  state->pendingAlmanacFile = missing;
  state->pendingEphemerisFile = dir.File("no-such-dir/e.eph");
  EXPECT_EQ(WritePendingAlmanacFile(*state, clock), "Cannot open almanac file!");
  EXPECT_EQ(WritePendingEphemerisFile(*state, clock), "Cannot open ephemeris file!");
  EXPECT_EQ(state->pendingAlmanacFile, missing);
  EXPECT_EQ(state->pendingEphemerisFile, dir.File("no-such-dir/e.eph"));
}

TEST_F(AlmanacFilesTest, WriteFailureIsNotReportedAsSuccess) {
  // /dev/full accepts the open and fails the write.
  if (std::FILE* probe = std::fopen("/dev/full", "w")) {
    std::fclose(probe);
    // A failed write gives the same text as a failed open, not an empty string.
    EXPECT_EQ(WriteAlmanacFile("/dev/full", *state, clock), "Cannot open almanac file!");
  } else {
    GTEST_SKIP() << "/dev/full not available";
  }
}

TEST(AlmanacLoadTest, MissingFile) {
  // An open failure has its own message per file kind, separate from the format errors below.
  EXPECT_EQ(LoadAlmanacFile("/nonexistent/almanac.alm").error, "Cannot open almanac file!");
  EXPECT_EQ(LoadEphemerisFile("/nonexistent/e.eph").error, "Cannot open ephemeris file!");
}

// The parser skips five lines without reading them. Any content works here, as the
// five-thousand-character header case below shows.
const std::string kHeader = "//\n//\n//\n//\n//\n";
const std::string kGoodAlmanacLine = Line(kAlmanacWords, "1", "2");

// Accepted layouts: CRLF endings; numbers beyond the fourteenth ignored; commas, spaces, tabs and
// empty fields between commas as separators; an unterminated last line; an over-long header line;
// values from -32768 to 65535 with either sign; and anything after the 32nd data line ignored.
TEST(AlmanacLoadTest, AcceptedVariants) {
  struct Case {
    const char* name;
    std::string content;
    uint16_t firstWord;  // satellite 1, word 1
    uint16_t lastWord;   // satellite 32, word 14
  } cases[] = {
      {"plain", kHeader + Repeat(kGoodAlmanacLine, 32), 1, 2},
      {"crlf", Repeat("//\r\n", 5) + Repeat("7, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3\r\n", 32), 7,
       3},
      {"extra numbers ignored", kHeader + Repeat(Line(20, "3", "4"), 32), 3, 4},
      {"separators", kHeader + Repeat("  1,,2 ,3\t4,5 6,7,8,9,10,11,12,13,14\n", 32), 1, 14},
      {"last line unterminated",
       kHeader + Repeat(kGoodAlmanacLine, 31) + "1,2,2,2,2,2,2,2,2,2,2,2,2,5", 1, 5},
      {"long header line",
       std::string(5000, '/') + "\n//\n//\n//\n//\n" + Repeat(kGoodAlmanacLine, 32), 1, 2},
      {"signed range", kHeader + Repeat(Line(14, "-32768", "+65535"), 32), 0x8000, 65535},
      {"trailing data after 32 lines", kHeader + Repeat(kGoodAlmanacLine, 33) + "junk\n", 1, 2},
  };
  for (const Case& c : cases) {
    const AlmanacLoad load = ParseAlmanacText(c.content);
    EXPECT_EQ(load.error, "") << c.name;
    // The message is 897 bytes: one leading byte, then 32 × 14 words at two bytes each (896). The
    // first word sits at bytes 1–2 and the last at 895–896, high byte first.
    ASSERT_EQ(load.message.size(), 897u) << c.name;
    EXPECT_EQ(load.message[0], 130) << c.name;
    EXPECT_EQ(load.message[1] << 8 | load.message[2], c.firstWord) << c.name;
    EXPECT_EQ(load.message[895] << 8 | load.message[896], c.lastWord) << c.name;
  }
}

// Every failure returns the one format-error text with an empty message, so no partial almanac is
// sent. The cases cover fewer than 32 data lines (four header lines turn the first data row into
// header), fewer than 14 numbers, non-numeric or partly numeric tokens, a lone sign, values
// outside -32768..65535, overflow, an over-long line, and control or NUL bytes.
TEST(AlmanacLoadTest, FormatErrorsSendNothing) {
  const std::string good31 = kHeader + Repeat(kGoodAlmanacLine, 31);
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"empty", ""},
      {"header only", kHeader},
      {"31 data lines", good31},
      {"31 data lines and a blank line", good31 + "\n"},
      {"four header lines", "//\n//\n//\n//\n" + Repeat(kGoodAlmanacLine, 32)},
      {"13 numbers", kHeader + Line(13, "1", "2") + Repeat(kGoodAlmanacLine, 31)},
      {"not a number", good31 + "1, 2, x, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2\n"},
      {"trailing letters", good31 + "1, 2, 2x, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2\n"},
      {"lone sign", good31 + "1, 2, -, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2\n"},
      {"too big", good31 + Line(14, "65536", "1")},
      {"too small", good31 + Line(14, "-32769", "1")},
      {"huge", good31 + Line(14, "99999999999999999999999999", "1")},
      {"overlong line", good31 + "1" + std::string(950, ' ') + Line(14, ",2", "2")},
      {"binary bytes",
       kHeader + std::string("\x01\xff\x00\x80, 2\n", 8) + Repeat(kGoodAlmanacLine, 31)},
  };
  for (const Case& c : cases) {
    const AlmanacLoad load = ParseAlmanacText(c.content);
    EXPECT_EQ(load.error, "Almanac Data File Format Error\nSet Almanac Aborted") << c.name;
    EXPECT_TRUE(load.message.empty()) << c.name;
  }
}

TEST(AlmanacLoadTest, LineAtTheLengthLimitIsAccepted) {
  std::string line = Line(kAlmanacWords, "1", "2");
  line.insert(0, kAlmanacFileLineLimit + 1 - line.size(), ' ');  // 903 characters and "\n"
  EXPECT_EQ(ParseAlmanacText(kHeader + Repeat(line, 32)).error, "");
  // One more leading space puts the line one character over kAlmanacFileLineLimit, which is
  // rejected with the same shared error text.
  EXPECT_EQ(ParseAlmanacText(kHeader + Repeat(" " + line, 32)).error, kAlmanacFormatError);
}

// The first number is the satellite number, followed by 44 nines, giving 45 words.
std::string EphemerisLine(int satellite) {
  return Line(kEphemerisWords, std::to_string(satellite), "9");
}

// Satellite 3 is written with number 0 and is skipped, leaving 31 messages. Each message is 91
// bytes: one leading byte plus 45 words of two bytes. Word 1 carries the satellite number and the
// last word is 9.
TEST(EphemerisLoadTest, OneMessagePerSatelliteLine) {
  std::string content = kHeader;
  for (int sv = 1; sv <= 32; ++sv) content += EphemerisLine(sv == 3 ? 0 : sv);
  const EphemerisLoad load = ParseEphemerisText(content);
  EXPECT_EQ(load.error, "");
  ASSERT_EQ(load.messages.size(), 31u);
  const int expectedSatellites[] = {1, 2, 4, 32};
  // After the skip, satellite 4 moves to index 2 and satellite 32 to index 30.
  const int index[] = {0, 1, 2, 30};
  for (int i = 0; i < 4; ++i) {
    const Payload& m = load.messages[index[i]];
    ASSERT_EQ(m.size(), 91u);
    EXPECT_EQ(m[0], 149);
    EXPECT_EQ(m[1] << 8 | m[2], expectedSatellites[i]);
    EXPECT_EQ(m[89] << 8 | m[90], 9);
  }
}

TEST(EphemerisLoadTest, SatelliteNumbersOutsideOneToThirtyTwoAreSkipped) {
  // Numbers 33, -1 and 65535 parse as valid words but fall outside 1..32. They are skipped without
  // an error and still count toward the 32 lines read: 3 + 29 = 32 lines give 29 messages, and
  // message 0's low satellite byte is 4.
  std::string content = kHeader + EphemerisLine(33) + EphemerisLine(-1) + EphemerisLine(65535);
  for (int sv = 4; sv <= 32; ++sv) content += EphemerisLine(sv);
  const EphemerisLoad load = ParseEphemerisText(content);
  EXPECT_EQ(load.error, "");
  ASSERT_EQ(load.messages.size(), 29u);
  EXPECT_EQ(load.messages[0][2], 4);
}

TEST(EphemerisLoadTest, FormatErrorKeepsEarlierMessages) {
  struct Case {
    const char* name;
    std::string content;
    size_t messagesBefore;
  } cases[] = {
      {"short file", kHeader + EphemerisLine(1) + EphemerisLine(2), 2},
      {"header only", kHeader, 0},
      {"empty", "", 0},
      {"44 numbers on line 5",
       kHeader + EphemerisLine(1) + EphemerisLine(2) + EphemerisLine(3) + EphemerisLine(4) +
           Line(44, "5", "9") + EphemerisLine(6),
       4},
      {"bad number on line 2", kHeader + EphemerisLine(1) + Line(45, "2", "0x10"), 1},
      {"skipped line then error", kHeader + EphemerisLine(0) + Line(45, "2", "70000"), 0},
  };
  for (const Case& c : cases) {
    const EphemerisLoad load = ParseEphemerisText(c.content);
    EXPECT_EQ(load.error, "Ephemeris Data File Format Error\nSet Ephemeris Aborted") << c.name;
    EXPECT_EQ(load.messages.size(), c.messagesBefore) << c.name;
  }
}

}  // namespace
