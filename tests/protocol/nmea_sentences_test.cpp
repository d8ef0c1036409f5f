/*
 * Tests the NMEA helpers against fixed expected bytes. BuildNmeaSentence frames text as
 * "\r\n$text*HH\r\n", where HH is the XOR of the text bytes. NmeaChecksumValid and
 * NmeaSentenceText check a received line and recover its text, and one test feeds built sentences
 * back through them. The remaining tests cover the synchronize sentence and baud chosen by
 * generation, the mode names, and the 24-byte set-NMEA-mode payload.
 */
#include "protocol/nmea_sentences.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The checksum is the XOR of every text byte. Empty text gives 00, "A" gives 0x41, and 0x0A ^ 0x0B
// gives 01, so control bytes are checksummed and copied as they are.
TEST(NmeaSentenceTest, FixedSentencesWithTheirChecksums) {
  struct Case {
    const char* text;
    const char* sentence;
  } cases[] = {
      {kEnableDevelopmentNmea, "\r\n$PVLK105,01*18\r\n"},
      {kSwitchToBinary38400, "\r\n$PVLK100,0,38400,8,1,0*2A\r\n"},
      {kSwitchToBinary19200, "\r\n$PVLK100,0,19200,8,1,0*2F\r\n"},
      {"", "\r\n$*00\r\n"},
      {"A", "\r\n$A*41\r\n"},
      {"\x0A\x0B", "\r\n$\x0A\x0B*01\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildNmeaSentence(c.text), c.sentence) << c.text;
}

TEST(NmeaSentenceTest, ChecksumIsUpperCaseHex) {
  // 'z' ^ 0 = 0x7A; 'z' ^ 'A' = 0x3B
  EXPECT_EQ(BuildNmeaSentence("z"), "\r\n$z*7A\r\n");
  EXPECT_EQ(BuildNmeaSentence("zA"), "\r\n$zA*3B\r\n");
  EXPECT_EQ(NmeaChecksum("zA", 2), 0x3B);
}

TEST(NmeaSentenceTest, TextEndsAtCountOrFirstZero) {
  // 'A' ^ 'B' = 0x41 ^ 0x42 = 0x03. A count of 5 still stops at the zero byte, and a null pointer
  // with count 0 gives the empty sentence.
  EXPECT_EQ(BuildNmeaSentence("AB\0CD", 5), "\r\n$AB*03\r\n");
  EXPECT_EQ(BuildNmeaSentence("ABCD", 2), "\r\n$AB*03\r\n");
  EXPECT_EQ(BuildNmeaSentence(nullptr, 0), "\r\n$*00\r\n");
}

TEST(NmeaSentenceTest, OverlongTextWritesNothing) {
  const std::string longest(kMaxNmeaText, 'A');
  const std::string sentence = BuildNmeaSentence(longest.c_str(), longest.size());
  // Framing adds 8 characters: "\r\n$" (3), "*HH" (3) and "\r\n" (2).
  EXPECT_EQ(sentence.size(), kMaxNmeaText + 8);
  // An odd number of 'A's leaves 'A' as the checksum.
  EXPECT_EQ(sentence.substr(sentence.size() - 5), "*41\r\n");
  const std::string tooLong(kMaxNmeaText + 1, 'A');
  // One character past the limit yields an empty string instead of a truncated sentence.
  EXPECT_EQ(BuildNmeaSentence(tooLong.c_str(), tooLong.size()), "");
  // The limit applies to the count given, even if a zero byte ends the text earlier.
  EXPECT_EQ(BuildNmeaSentence("AB", kMaxNmeaText + 1), "");
}

// Line breaks before the '$' and after the digits are optional, and lower-case hex is accepted. A
// missing '$' or '*', a short or non-hex checksum, anything after the two digits, a second '*' or
// a line break inside the body is rejected.
TEST(NmeaChecksumValidTest, AcceptsOnlyMatchingSentences) {
  struct Case {
    std::string line;
    bool valid;
  } cases[] = {
      {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n", true},
      {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*46\r\n", false},
      {"$PVLK105,01*18", true},
      {"\r\n$PVLK105,01*18\r\n", true},
      {"$PVLK100,0,38400,8,1,0*2a\r\n", true},
      {"$*00", true},
      {"$A*41\n", true},
      {"PVLK105,01*18\r\n", false},
      {"$PVLK105,01\r\n", false},
      {"$PVLK105,01*1\r\n", false},
      {"$PVLK105,01*1G\r\n", false},
      {"$PVLK105,01*18X\r\n", false},
      {"$PVLK105,01*18 \r\n", false},
      {"$PVLK*105,01*18\r\n", false},
      {"$PVL\r\nK105,01*18", false},
      {"", false},
      {"$", false},
      {"*00", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NmeaChecksumValid(c.line.data(), c.line.size()), c.valid) << c.line;
  }
  // A null pointer is rejected even with a nonzero length.
  EXPECT_FALSE(NmeaChecksumValid(nullptr, 10));
}

TEST(NmeaChecksumValidTest, BuiltSentencesCheckOutAndYieldTheirText) {
  for (const char* text : {"", "PVLK105,01", kSwitchToBinary38400, "GPGSV,3,1,11"}) {
    const std::string sentence = BuildNmeaSentence(text);
    EXPECT_TRUE(NmeaChecksumValid(sentence.data(), sentence.size())) << text;
    EXPECT_EQ(NmeaSentenceText(sentence.data(), sentence.size()), text);
  }
  const std::string bad = "$PVLK105,01*19";
  // A checksum off by one gives empty text, which is also what a valid "$*00" yields.
  EXPECT_EQ(NmeaSentenceText(bad.data(), bad.size()), "");
}

TEST(SynchronizeTargetTest, GenerationTwoUses38400) {
  EXPECT_STREQ(SynchronizeSentence(2), "PVLK100,0,38400,8,1,0");
  EXPECT_STREQ(SynchronizeBaud(2), "38400");
  // Only generation 2 selects 38400; every other value, negatives included, falls back to 19200.
  for (int generation : {-1, 0, 1}) {
    EXPECT_STREQ(SynchronizeSentence(generation), "PVLK100,0,19200,8,1,0");
    EXPECT_STREQ(SynchronizeBaud(generation), "19200");
  }
  EXPECT_STREQ(kSynchronizeBaudRates[0], "1200");
  EXPECT_STREQ(kSynchronizeBaudRates[kSynchronizeRateCount - 1], "57600");
}

TEST(SetNmeaModeTest, ModeNames) {
  const char* names[] = {"On", "Off", "Enable", "Disable", "Sending Break"};
  for (int mode = 0; mode <= 4; ++mode) EXPECT_STREQ(NmeaModeName(mode), names[mode]);
  EXPECT_STREQ(NmeaModeName(5), "");
  EXPECT_STREQ(NmeaModeName(-1), "");
}

TEST(SetNmeaModeTest, DialogDefaultsPayload) {
  NmeaSelection selection;
  const int32_t rates[kNmeaMessageCount] = {1, 0, 1, 5, 1, 0, 0, 0, 0, 0};
  std::memcpy(selection.rates, rates, sizeof rates);
  selection.useChecksums = true;
  selection.baud = "4800";
  // Byte 0 is 129 and byte 1 the mode. Bytes 2 to 21 hold a rate and a checksum flag for each of
  // the ten messages, and the flag is 1 even where the rate is 0. Bytes 22 and 23 hold the baud
  // high byte first: 4800 = 0x12C0.
  const Payload expected = {129, kNmeaEnable, 1, 1, 0, 1, 1, 1, 5, 1, 1,    1,
                            0,   1,           0, 1, 0, 1, 0, 1, 0, 1, 0x12, 0xC0};
  EXPECT_EQ(EncodeSetNmeaMode(kNmeaEnable, selection), expected);
}

TEST(SetNmeaModeTest, WithoutDialogEverythingOffAt19200) {
  // Without the dialog every rate and flag is 0 and the baud is 19200 = 0x4B00.
  Payload expected(24, 0);
  expected[0] = 129;
  expected[1] = kNmeaOff;
  expected[22] = 0x4B;
  expected[23] = 0x00;
  EXPECT_EQ(EncodeSetNmeaMode(kNmeaOff, NmeaSelectionWithoutDialog()), expected);
}

TEST(SetNmeaModeTest, ChecksumsOffAndHighBaud) {
  NmeaSelection selection;
  selection.rates[0] = 255;
  selection.rates[9] = 10;
  selection.useChecksums = false;
  selection.baud = "57600";
  const Payload p = EncodeSetNmeaMode(kNmeaOn, selection);
  ASSERT_EQ(p.size(), 24u);
  EXPECT_EQ(p[1], kNmeaOn);
  EXPECT_EQ(p[2], 255);
  EXPECT_EQ(p[3], 0);
  EXPECT_EQ(p[20], 10);
  EXPECT_EQ(p[21], 0);
  // 57600 = 0xE100 still fits the two bytes. A rate of 255 passes unchanged, and the flags are 0
  // because checksums are off.
  EXPECT_EQ(p[22], 0xE1);
  EXPECT_EQ(p[23], 0x00);
}

}  // namespace
