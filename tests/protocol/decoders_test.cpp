// Decoder layouts against hand-written payload bytes (not the encoder, so that an
// offset mistake made the same way on both sides is still caught).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/navigation_decoders.h"
#include "protocol/other_decoders.h"
#include "support/recording_hooks.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Payload size narrowed to the int length the decoders take.
int Len(const Bytes& b) {
  return static_cast<int>(b.size());
}

// A 29-byte fixed part followed by satellite ids 1, 2, 3, and so on, cut or extended to the
// requested length; 41 gives twelve ids.
Bytes NavigationPayload(size_t length) {
  Bytes p = {2,    0xFF, 0xD6, 0xCD, 0x20,  // X = -2700000
             0x00, 0x41, 0x9C, 0xE0,        // Y = 4300000
             0x00, 0x3A, 0xBF, 0x10,        // Z = 3850000
             0xFF, 0xF7,                    // vx = -9
             0x00, 0x10,                    // vy = 16
             0x80, 0x00,                    // vz = -32768
             0x84, 0x05, 0x0A,              // Mode1, HDOP, Mode2
             0x04, 0xD2,                    // week 1234
             0x02, 0x25, 0x50, 0xFF,        // tow 35999999
             9};
  // resize also shortens below 29, which lets tests cut the fixed part.
  for (uint8_t sv = 1; p.size() < length; ++sv) p.push_back(sv);
  p.resize(length);
  return p;
}

TEST(NavigationDecoder, Fields) {
  NavigationSection s;
  std::memset(&s, 0x77, sizeof s);  // the decoder must not rely on a cleared section
  const Bytes p = NavigationPayload(41);
  DecodeNavigation(p.data(), Len(p), s);
  EXPECT_EQ(s.id, 2);
  EXPECT_EQ(s.x, -2700000);
  EXPECT_EQ(s.y, 4300000);
  EXPECT_EQ(s.z, 3850000);
  EXPECT_EQ(s.vx, -9);
  EXPECT_EQ(s.vy, 16);
  EXPECT_EQ(s.vz, -32768);
  EXPECT_EQ(s.Mode1, 0x84);
  EXPECT_EQ(s.hdop, 5);
  EXPECT_EQ(s.Mode2, 0x0A);
  EXPECT_EQ(s.week, 1234);
  // 0x022550FF = 35999999.
  EXPECT_EQ(s.tow, 35999999u);
  EXPECT_EQ(s.satellitesInFix, 9);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(s.satellites[i], i + 1);
}

TEST(NavigationDecoder, SatelliteListFollowsThePayloadLength) {
  NavigationSection s;
  // With no satellite bytes every slot must read zero, so slots absent from the payload are
  // cleared rather than left from earlier data.
  Bytes p = NavigationPayload(29);
  DecodeNavigation(p.data(), Len(p), s);
  for (uint8_t sv : s.satellites) EXPECT_EQ(sv, 0);
  EXPECT_EQ(s.satellitesInFix, 9);

  p = NavigationPayload(33);
  DecodeNavigation(p.data(), Len(p), s);
  EXPECT_EQ(s.satellites[3], 4);
  EXPECT_EQ(s.satellites[4], 0);

  // 45 bytes carry 16 ids, but only twelve slots are kept.
  p = NavigationPayload(45);
  DecodeNavigation(p.data(), Len(p), s);
  EXPECT_EQ(s.satellites[11], 12);

  // Cut inside the time of week: the missing bytes read as zero.
  p = NavigationPayload(26);
  DecodeNavigation(p.data(), Len(p), s);
  EXPECT_EQ(s.tow, 0x02250000u);  // two of four bytes present
  // The count byte at offset 28 is absent, so it reads 0.
  EXPECT_EQ(s.satellitesInFix, 0);
}

Bytes TrackerHeader(uint8_t count) {
  // Identifier, week 0x04D2, time of week 0x00000100 = 256, then the channel count.
  return {4, 0x04, 0xD2, 0x00, 0x00, 0x01, 0x00, count};
}

Bytes TrackerBlock(uint8_t sv, std::initializer_list<uint8_t> cno) {
  // A 15-byte channel block: satellite, azimuth, elevation, 2-byte state and ten samples padded
  // with zeros.
  Bytes b = {sv, 100, 60, 0xBF, 0x01};
  b.insert(b.end(), cno);
  b.resize(15, 0);
  return b;
}

// The average is worked out a word at a time; it must equal the plain mean of the
// non-zero samples, rounded down, for every mix of zeros and values.
TEST(TrackerDecoder, AverageOfSamplesAgreesWithThePlainMean) {
  // A fixed-seed linear congruential generator keeps failures reproducible; next returns the upper
  // 16 bits.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  for (int trial = 0; trial < 200000; ++trial) {
    uint8_t cno[10];
    // The low ten bits pick which samples are zero.
    const unsigned zeros = next();
    for (int k = 0; k < 10; ++k) {
      const bool zero = (zeros >> k & 1) != 0;
      // The first 1024 trials use only 254 and 255 to push sums to their largest; later trials use
      // any value from 1 to 255.
      cno[k] = zero ? 0 : static_cast<uint8_t>(trial < 1024 ? 255 - (next() & 1) : 1 + next() % 255);
    }
    int sum = 0, used = 0;
    for (uint8_t sample : cno) {
      sum += sample;
      used += sample != 0;
    }
    ASSERT_EQ(AverageOfSamples(cno), used == 0 ? 0 : sum / used) << "trial " << trial;
  }
}

TEST(TrackerDecoder, BlocksAndAverage) {
  Bytes p = TrackerHeader(2);
  // Samples 30 and 40 average to 35 because the zero is skipped; an all-zero block averages 0.
  for (const Bytes& b : {TrackerBlock(7, {30, 0, 40}), TrackerBlock(9, {})}) {
    p.insert(p.end(), b.begin(), b.end());
  }
  TrackerSection s;
  DecodeTracker(p.data(), Len(p), s);
  EXPECT_EQ(s.id, 4);
  EXPECT_EQ(s.week, 1234);
  EXPECT_EQ(s.tow, 256u);
  EXPECT_EQ(s.channelCount, 2);
  EXPECT_EQ(s.channels[0].satellite, 7);
  EXPECT_EQ(s.channels[0].azimuth, 100);
  EXPECT_EQ(s.channels[0].elevation, 60);
  EXPECT_EQ(s.channels[0].state, 0xBF01);
  EXPECT_EQ(s.channels[0].cno[2], 40);
  EXPECT_EQ(s.channels[0].AverageCNo, 35);
  EXPECT_EQ(s.channels[1].satellite, 9);
  EXPECT_EQ(s.channels[1].AverageCNo, 0);
  EXPECT_EQ(s.channels[2].satellite, 0);
}

TEST(TrackerDecoder, CountIsNotTrustedAndTwelveIsTheLimit) {
  Bytes p = TrackerHeader(1);
  // 8 + 16*15 = 248 bytes, so all 16 blocks fit.
  for (uint8_t sv = 1; sv <= 16 && p.size() + 15 <= 255; ++sv) {
    const Bytes b = TrackerBlock(sv, {sv});
    p.insert(p.end(), b.begin(), b.end());
  }
  TrackerSection s;
  DecodeTracker(p.data(), Len(p), s);
  // The count byte is reported as sent, while blocks are decoded from the payload length up to
  // twelve slots.
  EXPECT_EQ(s.channelCount, 1);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(s.channels[i].satellite, i + 1);
    EXPECT_EQ(s.channels[i].AverageCNo, i + 1);
  }
}

TEST(TrackerDecoder, PartialLastBlock) {
  Bytes p = TrackerHeader(2);
  const Bytes b = TrackerBlock(3, {10, 20, 30, 40});
  p.insert(p.end(), b.begin(), b.end());
  const Bytes partial = TrackerBlock(5, {50, 60, 70});
  p.insert(p.end(), partial.begin(), partial.begin() + 7);  // header and two samples
  TrackerSection s;
  DecodeTracker(p.data(), Len(p), s);
  EXPECT_EQ(s.channels[1].satellite, 5);
  EXPECT_EQ(s.channels[1].cno[0], 50);
  EXPECT_EQ(s.channels[1].cno[1], 60);
  EXPECT_EQ(s.channels[1].cno[2], 0);
  // (50 + 60)/2 = 55, with the zero third sample left out.
  EXPECT_EQ(s.channels[1].AverageCNo, 55);

  // A block cut inside its header reads the missing bytes as zero.
  p.resize(8 + 15 + 3);
  DecodeTracker(p.data(), Len(p), s);
  EXPECT_EQ(s.channels[1].satellite, 5);
  EXPECT_EQ(s.channels[1].state, 0);
  EXPECT_EQ(s.channels[1].AverageCNo, 0);
}

TEST(CompactTrackerDecoder, FullBlocksUpToTheCount) {
  // Compact blocks are 6 bytes: satellite, azimuth, elevation, 2-byte state and one sample that
  // fills all ten cno entries. There is no week or time of week, and the incomplete third block
  // leaves slot 2 zero while the count stays 3.
  Bytes p = {23, 3, 1, 10, 20, 0x12, 0x34, 44, 2, 11, 21, 0x00, 0x01, 45};
  p.insert(p.end(), {3, 12, 22});  // third block incomplete
  TrackerSection s;
  DecodeCompactTracker(p.data(), Len(p), s);
  EXPECT_EQ(s.id, 23);
  EXPECT_EQ(s.channelCount, 3);
  EXPECT_EQ(s.week, 0);
  EXPECT_EQ(s.tow, 0u);
  EXPECT_EQ(s.channels[0].state, 0x1234);
  for (uint8_t sample : s.channels[0].cno) EXPECT_EQ(sample, 44);
  EXPECT_EQ(s.channels[0].AverageCNo, 44);
  EXPECT_EQ(s.channels[1].satellite, 2);
  EXPECT_EQ(s.channels[1].AverageCNo, 45);
  EXPECT_EQ(s.channels[2].satellite, 0);

  // Twenty full blocks with count 40 still fill only twelve slots.
  Bytes many = {23, 40};
  for (uint8_t sv = 1; sv <= 20; ++sv) many.insert(many.end(), {sv, 0, 0, 0, 0, 30});
  DecodeCompactTracker(many.data(), Len(many), s);
  EXPECT_EQ(s.channels[11].satellite, 12);

  // Unlike DecodeTracker, the count limits how many blocks are read here.
  many[1] = 1;
  DecodeCompactTracker(many.data(), Len(many), s);
  EXPECT_EQ(s.channels[0].satellite, 1);
  EXPECT_EQ(s.channels[1].satellite, 0);
}

TEST(RawTrackDecoder, TailDefaultsWhenAbsent) {
  // 51 bytes reach the tail fields at45 to at49.
  Bytes p(51, 0);
  p[0] = 5;
  p[1] = 0x80;  // at1 negative
  p[7] = 0x00;
  p[8] = 0xAB;
  p[35] = 1;
  p[44] = 10;
  p[45] = 7;
  p[46] = 8;
  p[47] = 0xFF;
  p[48] = 0xFE;
  p[50] = 3;
  RawTrackSection s;
  DecodeRawTrack(p.data(), 51, s);
  // at1 is 4 bytes big-endian from offset 1, so 0x80000000 becomes INT32_MIN.
  EXPECT_EQ(s.at1, INT32_MIN);
  EXPECT_EQ(s.at7, 0xAB);
  EXPECT_EQ(s.at35[0], 1);
  EXPECT_EQ(s.at35[9], 10);
  EXPECT_EQ(s.at45, 7);
  EXPECT_EQ(s.at46, 8);
  // 0xFFFE read as signed 16-bit.
  EXPECT_EQ(s.at47, -2);
  EXPECT_EQ(s.at49, 3);

  // At 45 bytes the at35 array still decodes, but the tail fields take the defaults 0, 0, 100 and
  // 15 rather than zero.
  DecodeRawTrack(p.data(), 45, s);
  EXPECT_EQ(s.at35[9], 10);
  EXPECT_EQ(s.at45, 0);
  EXPECT_EQ(s.at46, 0);
  EXPECT_EQ(s.at47, 100);
  EXPECT_EQ(s.at49, 15);
}

TEST(ClockStatusDecoder, Fields) {
  const Bytes p = {7,    0x04, 0xD2, 0x00, 0x01, 0x00, 0x00, 8,    0x00, 0x01,
                   0x86, 0xA0, 0xFF, 0xFF, 0xFF, 0xFE, 0x12, 0x34, 0x56, 0x78};
  ClockStatusSection s;
  DecodeClockStatus(p.data(), Len(p), s);
  EXPECT_EQ(s.id, 7);
  EXPECT_EQ(s.week, 1234);
  // 0x00010000 = 65536; drift 0x000186A0 = 100000; bias stays unsigned.
  EXPECT_EQ(s.tow, 65536u);
  EXPECT_EQ(s.svCount, 8);
  EXPECT_EQ(s.drift, 100000u);
  EXPECT_EQ(s.bias, 0xFFFFFFFEu);
  EXPECT_EQ(s.estGpsTime, 0x12345678u);
}

TEST(VisibleListDecoder, CountIsLimitedAndMissingEntriesAreZero) {
  Bytes p = {13, 40};
  // 2 + 40*5 = 202 bytes, so all 40 entries are present, yet the count is capped at 33.
  for (uint8_t sv = 1; sv <= 40 && p.size() + 5 <= 255; ++sv) {
    p.insert(p.end(), {sv, 0x01, 0x0E, 0xFF, 0xF6});
  }
  VisibleListSection s;
  DecodeVisibleList(p.data(), Len(p), s);
  EXPECT_EQ(s.count, 33);
  EXPECT_EQ(s.entries[32].satellite, 33);
  // Azimuth 0x010E = 270 and elevation 0xFFF6 = -10 are signed 16-bit.
  EXPECT_EQ(s.entries[0].azimuth, 270);
  EXPECT_EQ(s.entries[0].elevation, -10);

  // The count stays 3 while only one entry is present; the missing entries read zero.
  const Bytes shortList = {13, 3, 4, 0, 90, 0, 45};
  DecodeVisibleList(shortList.data(), Len(shortList), s);
  EXPECT_EQ(s.count, 3);
  EXPECT_EQ(s.entries[0].satellite, 4);
  EXPECT_EQ(s.entries[0].azimuth, 90);
  EXPECT_EQ(s.entries[0].elevation, 45);
  EXPECT_EQ(s.entries[1].satellite, 0);
  EXPECT_EQ(s.entries[2].azimuth, 0);
}

TEST(ErrorDecoder, SixtyParametersAtMost) {
  // Code 0x1007, a 2-byte count of 70, then 4-byte parameters; 62 fit, but the count is capped at
  // 60.
  Bytes p = {10, 0x10, 0x07, 0x00, 70};
  for (uint8_t i = 1; p.size() + 4 <= 255; ++i) p.insert(p.end(), {0, 0, 0, i});
  ErrorSection s;
  DecodeError(p.data(), Len(p), s);
  EXPECT_EQ(s.code, 0x1007);
  EXPECT_EQ(s.count, 60);
  EXPECT_EQ(s.params[0], 1u);
  EXPECT_EQ(s.params[59], 60u);

  // The count is 3 with two parameters present, so the third reads zero and no stale value
  // survives past it.
  const Bytes shortError = {10, 0x00, 0x02, 0x00, 0x03, 0, 0, 0, 5, 0, 0, 0, 2};
  DecodeError(shortError.data(), Len(shortError), s);
  EXPECT_EQ(s.count, 3);
  EXPECT_EQ(s.params[0], 5u);
  EXPECT_EQ(s.params[1], 2u);
  EXPECT_EQ(s.params[2], 0u);
  EXPECT_EQ(s.params[3], 0u);
}

// Test name, payload, and the expected hex text.
struct RawDgpsCase {
  const char* name;
  Bytes payload;
  const char* hex;
};

class RawDgpsDecoder : public ::testing::TestWithParam<RawDgpsCase> {};

TEST_P(RawDgpsDecoder, HexText) {
  RawDgpsSection s;
  // Filling with 'Z' makes a missing terminator or stale text visible.
  std::memset(&s, 'Z', sizeof s);
  const Bytes& p = GetParam().payload;
  DecodeRawDgps(p.data(), Len(p), s);
  EXPECT_EQ(s.id, 17);
  EXPECT_STREQ(s.hex, GetParam().hex);
}

// The hex covers the smaller of the 2-byte count and the bytes present. A count with its top bit
// set, a zero count or a missing count all give empty text.
INSTANTIATE_TEST_SUITE_P(
    Counts, RawDgpsDecoder,
    ::testing::Values(RawDgpsCase{"Three", {17, 0, 3, 0x0A, 0xFF, 0x10}, "0AFF10"},
                      RawDgpsCase{"CountBelowPayload", {17, 0, 2, 0x0A, 0xFF, 0x10}, "0AFF"},
                      RawDgpsCase{"CountBeyondPayload", {17, 0, 9, 0x0A, 0xFF, 0x10}, "0AFF10"},
                      RawDgpsCase{"Zero", {17, 0, 0, 0x0A}, ""},
                      RawDgpsCase{"TopBit", {17, 0x80, 3, 0x0A, 0xFF, 0x10}, ""},
                      RawDgpsCase{"NoData", {17}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RawDgpsDecoder, LargestPayload) {
  Bytes p = {17, 0x7F, 0xFF};
  p.resize(255, 0xAB);
  RawDgpsSection s;
  DecodeRawDgps(p.data(), Len(p), s);
  // 252 data bytes give 504 uppercase hex characters.
  EXPECT_EQ(std::strlen(s.hex), 504u);
  EXPECT_EQ(std::string(s.hex, 4), "ABAB");
}

TEST(SoftwareVersionDecoder, TwentyCharactersZeroPadded) {
  std::string text =
      "\x06"
      "231.000.000-GSW2-2.05.024";
  SoftwareVersionSection s;
  DecodeSoftwareVersion(reinterpret_cast<const uint8_t*>(text.data()),
                        static_cast<int>(text.size()), s);
  // Text is capped at 20 characters; a length of 4 leaves the identifier plus "231".
  EXPECT_STREQ(s.text, "231.000.000-GSW2-2.0");
  EXPECT_EQ(GenerationFromVersion(s), 2);
  DecodeSoftwareVersion(reinterpret_cast<const uint8_t*>(text.data()), 4, s);
  EXPECT_STREQ(s.text, "231");
}

TEST(DevelopmentDecoders, DoublesTravelLowWordFirstAndFloatsAsSingles) {
  Bytes p(56, 0);
  // Doubles travel as two big-endian 32-bit words, low word first; floats travel as single
  // big-endian words.
  p[0] = 28;
  // at7 = 1.5 (0x3FF8000000000000): low word first.
  const uint8_t oneAndHalf[8] = {0, 0, 0, 0, 0x3F, 0xF8, 0, 0};
  std::memcpy(&p[7], oneAndHalf, 8);
  // at23 = -2.5f (0xC0200000).
  const uint8_t minusTwoAndHalf[4] = {0xC0, 0x20, 0, 0};
  std::memcpy(&p[23], minusTwoAndHalf, 4);
  // at27: low word 0x00000001, high word 0x3FF00000 -> 1 + 2^-52.
  const uint8_t justAboveOne[8] = {0, 0, 0, 1, 0x3F, 0xF0, 0, 0};
  std::memcpy(&p[27], justAboveOne, 8);
  p[48] = 0x01;
  p[55] = 9;
  Dev28Section s;
  DecodeDev28(p.data(), Len(p), s);
  EXPECT_EQ(s.at7, 1.5);
  EXPECT_EQ(s.at23, -2.5f);
  EXPECT_EQ(s.at27, 1.0 + 0x1p-52);
  // at48 is a 16-bit field.
  EXPECT_EQ(s.at48, 0x100);
  EXPECT_EQ(s.at55, 9);

  // Fields from offset 48 onward read zero while the earlier ones still decode.
  DecodeDev28(p.data(), 48, s);
  EXPECT_EQ(s.at7, 1.5);
  EXPECT_EQ(s.at48, 0);
  EXPECT_EQ(s.at55, 0);
}

TEST(DgpsStatusDecoder, SatellitesAndCorrectionsAreSeparated) {
  Bytes p = {27,   2,    0x00, 0x04, 0x93, 0xE0, 200,  0x05,
             0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x20, 0xFF, 0xFE};
  // Twelve 3-byte entries of satellite plus signed 16-bit correction follow the 16-byte header;
  // 0xFF then 256-i gives -i.
  for (uint8_t i = 1; i <= 12; ++i) p.insert(p.end(), {i, 0xFF, static_cast<uint8_t>(256 - i)});
  ASSERT_EQ(p.size(), 52u);
  DgpsStatusSection s;
  DecodeDgpsStatus(p.data(), Len(p), s);
  EXPECT_EQ(s.source, 2);
  EXPECT_EQ(s.frequency, 300000u);
  EXPECT_EQ(s.bitRate, 200);
  EXPECT_EQ(s.status, 5);
  EXPECT_EQ(s.magnitude, -1);
  EXPECT_EQ(s.strength, 32);
  EXPECT_EQ(s.snr, -2);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(s.satellites[i], i + 1);
    EXPECT_EQ(s.corrections[i], -(i + 1));
  }
}

TEST(RxMgrDecoder, ShortFormOffsets) {
  Bytes p(24);
  // Byte i holds i, so each expected value names its offset: altitude 0x0405 comes from bytes 4
  // and 5.
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i);
  RxMgrShortSection s;
  DecodeRxMgrShort(p.data(), Len(p), s);
  EXPECT_EQ(s.altConstraint, 1);
  EXPECT_EQ(s.altSource, 3);
  EXPECT_EQ(s.altitude, 0x0405);
  EXPECT_EQ(s.degradedMode, 6);
  EXPECT_EQ(s.dgpsTimeout, 12);
  EXPECT_EQ(s.elevMask, 0x0D0E);
  EXPECT_EQ(s.powerMask, 15);
  EXPECT_EQ(s.editResidualThreshold, 0x1011);
  EXPECT_EQ(s.staticNavThreshold, 19);
  EXPECT_EQ(s.lpDutyCycle, 21);
  EXPECT_EQ(s.lpOnTime, 0x1617);
}

TEST(RxMgrDecoder, LongFormOffsets) {
  Bytes p(65);
  // Same scheme: stored1 comes from bytes 1 to 4 and stored61 from bytes 61 to 64.
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i);
  RxMgrLongSection s;
  DecodeRxMgrLong(p.data(), Len(p), s);
  EXPECT_EQ(s.stored1, 0x01020304u);
  EXPECT_EQ(s.altMode, 5);
  EXPECT_EQ(s.altitude, 0x0708);
  EXPECT_EQ(s.threeSvLsq, 14);
  EXPECT_EQ(s.dopMaskMode, 19);
  EXPECT_EQ(s.elevMask, 0x1415);
  EXPECT_EQ(s.dgpsSrc, 27);
  EXPECT_EQ(s.wakeOnCall, 34);
  EXPECT_EQ(s.lpOnTime, 0x23242526u);
  EXPECT_EQ(s.lpCyclePeriod, 0x2728292Au);
  EXPECT_EQ(s.userTasks, 43);
  EXPECT_EQ(s.dozeCycle, 48);
  EXPECT_EQ(s.maxOffTime, 0x35363738u);
  EXPECT_EQ(s.stored61, 0x3D3E3F40u);
}

class CollectionTest : public ::testing::Test {
 protected:
  static AlmanacSection Almanac(uint8_t sv) {
    AlmanacSection a{};
    a.id = 14;
    a.satellite = sv;
    // Word i of satellite sv holds sv*100 + i, so a table entry shows where it was placed.
    for (int i = 0; i < kAlmanacWords; ++i) a.words[i] = static_cast<uint16_t>(sv * 100 + i);
    return a;
  }
  static EphemerisSection Ephemeris(uint8_t sv) {
    EphemerisSection e{};
    e.id = 15;
    e.satellite = sv;
    for (int i = 0; i < kEphemerisWords; ++i) e.words[i] = static_cast<uint16_t>(sv * 1000 + i);
    return e;
  }

  ProgramState state;
  // Counts completion callbacks and records the log and trace text.
  RecordingHooks hooks;
};

TEST_F(CollectionTest, AlmanacCompletesOnlyAtSatelliteThirtyTwo) {
  // Completion needs a pending file and satellite 32; the second pass restarts from satellite 1.
  state.pendingAlmanacFile = "poll.alm";
  for (uint8_t sv = 1; sv <= 31; ++sv) CollectAlmanac(Almanac(sv), state, hooks);
  EXPECT_EQ(hooks.almanacComplete, 0);
  EXPECT_EQ(state.AlmanacTable[30][0], 3100);
  for (uint8_t sv = 1; sv <= 32; ++sv) CollectAlmanac(Almanac(sv), state, hooks);
  EXPECT_EQ(hooks.almanacComplete, 1);
  EXPECT_EQ(state.AlmanacTable[31][13], 3213);
  EXPECT_EQ(hooks.ephemerisComplete, 0);
}

TEST_F(CollectionTest, AlmanacWithoutPendingFileDoesNotComplete) {
  // Without a pending file the table still fills but completion is never reported.
  for (uint8_t sv = 1; sv <= 32; ++sv) CollectAlmanac(Almanac(sv), state, hooks);
  EXPECT_EQ(hooks.almanacComplete, 0);
  EXPECT_EQ(state.AlmanacTable[31][0], 3200);
}

TEST_F(CollectionTest, SatelliteOneStartsAFreshAlmanacTable) {
  CollectAlmanac(Almanac(5), state, hooks);
  // Satellite 1 clears the table, so satellite 5's data is gone; 0 and 33 are then dropped without
  // any log line.
  CollectAlmanac(Almanac(1), state, hooks);
  EXPECT_EQ(state.AlmanacTable[4][0], 0);
  EXPECT_EQ(state.AlmanacTable[0][1], 101);
  CollectAlmanac(Almanac(0), state, hooks);
  CollectAlmanac(Almanac(33), state, hooks);
  EXPECT_EQ(state.AlmanacTable[0][1], 101);
  EXPECT_TRUE(hooks.logText.empty());
}

TEST_F(CollectionTest, EphemerisCollection) {
  state.pendingEphemerisFile = "poll.eph";
  for (uint8_t sv = 1; sv <= 32; ++sv) CollectEphemeris(Ephemeris(sv), state, hooks);
  EXPECT_EQ(hooks.ephemerisComplete, 1);
  EXPECT_EQ(state.EphemerisTable[31][44], 32044);
  EXPECT_EQ(hooks.almanacComplete, 0);
}

TEST_F(CollectionTest, InvalidEphemerisSatelliteIsReportedAndLeavesTheTable) {
  CollectEphemeris(Ephemeris(7), state, hooks);
  // Each invalid satellite is logged and traced once with the same text, and the table is left
  // untouched.
  for (uint8_t sv : {0, 33, 255}) CollectEphemeris(Ephemeris(sv), state, hooks);
  ASSERT_EQ(hooks.logText.size(), 3u);
  EXPECT_EQ(hooks.logText[0], "Ephemeris Data contains invalid SVID\n");
  EXPECT_EQ(hooks.traceText, hooks.logText);
  EXPECT_EQ(state.EphemerisTable[6][0], 7000);
}

}  // namespace
