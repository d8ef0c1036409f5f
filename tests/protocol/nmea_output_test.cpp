/*
 * Tests the NMEA sentence builders: the checksum framing of a line, coordinates in degrees and
 * minutes, GGA, RMC, GSA and VTG built from a fix derived from a navigation section, GSV built
 * from a tracker section, the choice of sentences by record type, and locale-independent decimals.
 * Most tests build a fixed navigation section, turn it into a fix with NavigationFixFrom for a
 * generation, format a sentence, and split the sentence into fields to compare. Fields and Degrees
 * undo the formatting so that values can be compared as numbers.
 */
#include "protocol/nmea_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "comma_locale.h"
#include "protocol/decimal_text.h"
#include "protocol/nmea_sentences.h"

namespace {

// The split text has no '$', checksum or CRLF, as the expected strings below show, so field 0 is
// the talker and sentence name.
std::vector<std::string> Fields(const std::string& sentence) {
  const std::string text = NmeaSentenceText(sentence.data(), sentence.size());
  std::vector<std::string> fields;
  std::stringstream in(text);
  std::string field;
  while (std::getline(in, field, ',')) fields.push_back(field);
  // getline gives no field after a final comma, so "a,b," would yield only two fields; the empty
  // last field is added back so field counts stay fixed.
  if (!text.empty() && text.back() == ',') fields.push_back("");
  return fields;
}

// Degrees from an NMEA "ddmm.mmmmm" field and its hemisphere letter.
double Degrees(const std::string& value, const std::string& hemisphere) {
  const double raw = std::strtod(value.c_str(), nullptr);
  // For "3721.42366", raw / 100 floors to 37 and fmod gives 21.42366 minutes, which is 0.357061
  // degrees, so the result is 37.357061.
  const double degrees = std::floor(raw / 100) + std::fmod(raw, 100) / 60;
  // NMEA values carry no sign; the hemisphere letter supplies it.
  return hemisphere == "S" || hemisphere == "W" ? -degrees : degrees;
}

// A 3D fix (Mode1 0x04) whose HDOP byte 6 appears as "1.2" (steps of 0.2). Four satellites are
// counted over a list with an empty second slot, so GSA shows 05, 17 and 23, and 30 falls beyond
// the count.
NavigationSection Navigation(int32_t x, int32_t y, int32_t z) {
  NavigationSection s{};
  s.id = 2;
  s.x = x;
  s.y = y;
  s.z = z;
  s.Mode1 = 0x04;
  s.hdop = 6;
  s.week = 1410;
  s.tow = 34567890;
  s.satellitesInFix = 4;
  const uint8_t used[] = {5, 0, 17, 23, 30};
  for (int i = 0; i < 5; ++i) s.satellites[i] = used[i];
  return s;
}

void ExpectWellFormed(const std::string& sentence) {
  EXPECT_TRUE(NmeaChecksumValid(sentence.data(), sentence.size())) << sentence;
  // NMEA 0183 limits a sentence to 82 characters, including '$' and CRLF.
  EXPECT_LE(sentence.size(), 82u) << sentence;
  EXPECT_EQ(sentence.substr(sentence.size() - 2), "\r\n");
  // A CR anywhere but the end would split the sentence for a reader.
  EXPECT_EQ(sentence.find('\r'), sentence.size() - 2);
}

TEST(NmeaOutput, ChecksumIsTheXorOfTheTextInUppercaseHex) {
  // The example sentence every NMEA reference quotes.
  EXPECT_EQ(NmeaLine("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
            "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
  EXPECT_EQ(NmeaLine("GPGSV,1,1,00"), "$GPGSV,1,1,00*79\r\n");
  // An empty text still gets framing; the XOR of no bytes is 0, so the checksum is "00".
  EXPECT_EQ(NmeaLine(""), "$*00\r\n");
}

// The latitude has two degree digits and the longitude three. Rounding happens before the
// hemisphere is chosen, so a tiny negative value reads 0 and "N". Minutes that round up to
// 60.00000 carry into the degree: 12.9999999999 gives "1300.00000". 37.357061 gives 0.357061 × 60
// = 21.42366 minutes.
TEST(NmeaOutput, CoordinatesAreDegreesAndMinutesWithHemisphere) {
  const struct {
    double degrees;
    const char* latitude;
    const char* longitude;
  } cases[] = {
      {0.0, "0000.00000,N", "00000.00000,E"},
      {-0.0000000001, "0000.00000,N", "00000.00000,E"},  // rounds to zero: no "S"
      {5.5, "0530.00000,N", "00530.00000,E"},
      {-33.5, "3330.00000,S", "03330.00000,W"},
      {37.357061, "3721.42366,N", "03721.42366,E"},
      {-122.125, "12207.50000,S", "12207.50000,W"},
      {12.9999999999, "1300.00000,N", "01300.00000,E"},  // minutes never read 60
      {179.999999, "17959.99994,N", "17959.99994,E"},
      {-90.0, "9000.00000,S", "09000.00000,W"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NmeaLatitude(c.degrees), c.latitude) << c.degrees;
    EXPECT_EQ(NmeaLongitude(c.degrees), c.longitude) << c.degrees;
  }
}

// The ECEF point (-2700000, -4300000, 3850000) m lies near 37.357 N, 122.125 W at about 1704 m
// height. The satellite count has two digits ("04"), and the geoid separation (field 11) stays
// empty.
TEST(NmeaOutput, GgaCarriesTimePositionQualityAndHeight) {
  const NavigationFix fix = NavigationFixFrom(Navigation(-2700000, -4300000, 3850000), 2);
  const std::string gga = NmeaGga(fix);
  ExpectWellFormed(gga);
  const std::vector<std::string> f = Fields(gga);
  ASSERT_EQ(f.size(), 15u) << gga;
  EXPECT_EQ(f[0], "GPGGA");
  EXPECT_EQ(f[1], "000104.90");
  EXPECT_NEAR(Degrees(f[2], f[3]), 37.35706, 0.000005);
  EXPECT_EQ(f[3], "N");
  EXPECT_NEAR(Degrees(f[4], f[5]), -122.12500, 0.000005);
  EXPECT_EQ(f[5], "W");
  EXPECT_EQ(f[6], "1");
  EXPECT_EQ(f[7], "04");
  EXPECT_EQ(f[8], "1.2");
  EXPECT_NEAR(std::strtod(f[9].c_str(), nullptr), 1704, 0.5);
  EXPECT_EQ(f[10], "M");
  EXPECT_EQ(f[11], "");  // no geoid model
}

// With x positive, the sign of y decides E or W. The sign of z decides N or S. The latitude starts
// at field 2 in GGA but at field 3 in RMC, after the time and status fields.
TEST(NmeaOutput, HemispheresFollowTheSignsOfThePosition) {
  const struct {
    int32_t x, y, z;
    const char* ns;
    const char* ew;
  } cases[] = {
      {4000000, 3000000, 3500000, "N", "E"},
      {4000000, -3000000, 3500000, "N", "W"},
      {-4000000, 3000000, -3500000, "S", "E"},
      {-4000000, -3000000, -3500000, "S", "W"},
  };
  for (const auto& c : cases) {
    const NavigationFix fix = NavigationFixFrom(Navigation(c.x, c.y, c.z), 2);
    for (const std::string& sentence : {NmeaGga(fix), NmeaRmc(fix)}) {
      const std::vector<std::string> f = Fields(sentence);
      const size_t at = f[0] == "GPGGA" ? 2 : 3;
      EXPECT_EQ(f[at + 1], c.ns) << sentence;
      EXPECT_EQ(f[at + 3], c.ew) << sentence;
      // The tolerance is one unit of the fifth minute decimal, converted to degrees.
      EXPECT_NEAR(Degrees(f[at], f[at + 1]), fix.latitude, 1e-5 / 60 + 1e-12);
      EXPECT_NEAR(Degrees(f[at + 2], f[at + 3]), fix.longitude, 1e-5 / 60 + 1e-12);
    }
  }
}

TEST(NmeaOutput, VelocityGivesSpeedAndCourseOverGround) {
  // On the equator at the prime meridian ECEF Z points north and Y east.
  const struct {
    int16_t vx, vy, vz;
    const char* knots;
    const char* course;
    const char* kmh;
  } cases[] = {
      {0, 0, 80, "19.44", "0.0", "36.00"},     // 10 m/s north
      {0, 80, 0, "19.44", "90.0", "36.00"},    // east
      {0, 0, -80, "19.44", "180.0", "36.00"},  // south
      {0, -80, 0, "19.44", "270.0", "36.00"},  // west
      {0, 8, 8, "2.75", "45.0", "5.09"},       // north-east, 1.414 m/s
      {80, 0, 0, "0.00", "0.0", "0.00"},       // straight up
  };
  for (const auto& c : cases) {
    // The equatorial radius on the X axis puts the fix at 0 N, 0 E on the surface.
    NavigationSection s = Navigation(6378137, 0, 0);
    s.vx = c.vx;
    s.vy = c.vy;
    s.vz = c.vz;
    const NavigationFix fix = NavigationFixFrom(s, 2);
    const std::vector<std::string> rmc = Fields(NmeaRmc(fix));
    ASSERT_EQ(rmc.size(), 13u);
    EXPECT_EQ(rmc[7], c.knots) << c.vx << " " << c.vy << " " << c.vz;
    EXPECT_EQ(rmc[8], c.course) << c.vx << " " << c.vy << " " << c.vz;
    const std::vector<std::string> vtg = Fields(NmeaVtg(fix));
    ASSERT_EQ(vtg.size(), 10u);
    EXPECT_EQ(vtg[1], c.course);
    EXPECT_EQ(vtg[5], c.knots);
    EXPECT_EQ(vtg[7], c.kmh);
  }
}

// RMC carries the status "A" (valid) in field 2 and the date as ddmmyy in field 9. The magnetic
// variation in field 10 stays empty, and field 12 is the mode indicator.
TEST(NmeaOutput, RmcCarriesStatusDateAndModeIndicator) {
  const NavigationFix fix = NavigationFixFrom(Navigation(-2700000, -4300000, 3850000), 2);
  const std::vector<std::string> f = Fields(NmeaRmc(fix));
  ASSERT_EQ(f.size(), 13u);
  EXPECT_EQ(f[1], "000104.90");
  EXPECT_EQ(f[2], "A");
  EXPECT_EQ(f[9], "180107");
  EXPECT_EQ(f[10], "");
  EXPECT_EQ(f[12], "A");
}

// The fix kind sets every quality field: kNone gives 0/V/N, 2D and 3D give 1 (or 2 and D with DGPS
// bit 0x80), and dead reckoning gives 6/E. Bit 0x40 forces kNone even when DGPS is set. The same
// low bits map to a different kind for generations 0 and 1 (0x0C is 3D for generation 1).
TEST(NmeaOutput, FixKindDecidesQualityStatusAndMode) {
  const struct {
    uint8_t Mode1;
    int generation;
    FixKind kind;
    const char* quality;  // GGA
    const char* status;   // RMC
    const char* mode;     // RMC and VTG
    const char* gsa;      // GSA fix mode
  } cases[] = {
      {0x00, 2, FixKind::kNone, "0", "V", "N", "1"},
      {0x44, 2, FixKind::kNone, "0", "V", "N", "1"},  // DOP mask exceeded
      {0xC4, 2, FixKind::kNone, "0", "V", "N", "1"},  // ... even with DGPS
      {0x04, 2, FixKind::k3D, "1", "A", "A", "3"},
      {0x84, 2, FixKind::k3D, "2", "A", "D", "3"},
      {0x14, 2, FixKind::k3D, "1", "A", "A", "3"},  // altitude hold bits ignored
      {0x06, 2, FixKind::k3D, "1", "A", "A", "3"},  // LS3D
      {0x03, 2, FixKind::k2D, "1", "A", "A", "2"},  // 3SV
      {0x05, 2, FixKind::k2D, "1", "A", "A", "2"},  // LS2D
      {0x07, 2, FixKind::kDeadReckoning, "6", "A", "E", "2"},
      {0x0C, 1, FixKind::k3D, "1", "A", "A", "3"},  // Full 3D while doze cycling
      {0x05, 1, FixKind::k2D, "1", "A", "A", "2"},  // Point 2D
      {0x86, 1, FixKind::k3D, "2", "A", "D", "3"},  // Point 3D with DGPS
      {0x03, 0, FixKind::k2D, "1", "A", "A", "2"},  // 3 SV
      {0x87, 1, FixKind::kDeadReckoning, "6", "A", "E", "2"},
  };
  for (const auto& c : cases) {
    NavigationSection s = Navigation(-2700000, -4300000, 3850000);
    s.Mode1 = c.Mode1;
    EXPECT_EQ(NavigationFixKind(c.Mode1, c.generation), c.kind) << int{c.Mode1};
    const NavigationFix fix = NavigationFixFrom(s, c.generation);
    const std::vector<std::string> gga = Fields(NmeaGga(fix));
    const std::vector<std::string> rmc = Fields(NmeaRmc(fix));
    const std::vector<std::string> vtg = Fields(NmeaVtg(fix));
    const std::vector<std::string> gsa = Fields(NmeaGsa(fix));
    EXPECT_EQ(gga[6], c.quality) << int{c.Mode1};
    EXPECT_EQ(rmc[2], c.status) << int{c.Mode1};
    EXPECT_EQ(rmc[12], c.mode) << int{c.Mode1};
    EXPECT_EQ(vtg[9], c.mode) << int{c.Mode1};
    EXPECT_EQ(gsa[2], c.gsa) << int{c.Mode1};
    // A position is given only with a fix.
    const bool located = c.kind != FixKind::kNone;
    EXPECT_EQ(gga[2].empty(), !located) << int{c.Mode1};
    EXPECT_EQ(gga[5].empty(), !located) << int{c.Mode1};
    EXPECT_EQ(gga[9].empty(), !located) << int{c.Mode1};
    EXPECT_EQ(rmc[3].empty(), !located) << int{c.Mode1};
    EXPECT_EQ(rmc[6].empty(), !located) << int{c.Mode1};
    EXPECT_EQ(gga.size(), 15u);
    EXPECT_EQ(rmc.size(), 13u);
  }
}

TEST(NmeaOutput, GsaListsTheUsedSatellitesAndHdop) {
  NavigationSection s = Navigation(-2700000, -4300000, 3850000);
  const std::string gsa = NmeaGsa(NavigationFixFrom(s, 2));
  ExpectWellFormed(gsa);
  // The first four list entries are used; the empty slot is skipped.
  EXPECT_EQ(NmeaSentenceText(gsa.data(), gsa.size()), "GPGSA,A,3,05,17,23,,,,,,,,,,,1.2,");

  // A count of 40 is limited to the 12 list slots, and HDOP byte 255 becomes 255 × 0.2 = 51.0.
  s.satellitesInFix = 40;  // more than the list holds
  for (int i = 0; i < kFixSatellites; ++i) s.satellites[i] = static_cast<uint8_t>(i + 1);
  s.hdop = 255;
  const std::string full = NmeaGsa(NavigationFixFrom(s, 2));
  ExpectWellFormed(full);
  EXPECT_EQ(NmeaSentenceText(full.data(), full.size()),
            "GPGSA,A,3,01,02,03,04,05,06,07,08,09,10,11,12,,51.0,");
}

// Tracked satellites sit in even slots with empty slots between them, so GSV has to skip idle
// channels. The raw values are truncated when shown: for i = 1, azimuth 11 × 1.5 = 16.5 appears as
// "016", and elevation 23 × 0.5 = 11.5 appears as "11".
TrackerSection Tracker(int channels) {
  TrackerSection t{};
  t.id = 4;
  for (int i = 0; i < channels; ++i) {
    TrackerChannel& c = t.channels[i * 2];  // idle slots between the tracked ones
    c.satellite = static_cast<uint8_t>(i + 1);
    c.azimuth = static_cast<uint8_t>(10 * i + 1);    // x 1.5
    c.elevation = static_cast<uint8_t>(20 * i + 3);  // x 0.5
    c.AverageCNo = static_cast<uint8_t>(30 + i);
  }
  return t;
}

// Each GSV sentence holds up to four satellites: five satellites need two sentences, and none
// still gives one sentence with count 00.
TEST(NmeaOutput, GsvGroupsTrackedSatellitesByFour) {
  const struct {
    int channels;
    std::vector<std::string> texts;
  } cases[] = {
      {0, {"GPGSV,1,1,00"}},
      {1, {"GPGSV,1,1,01,01,01,001,30"}},
      {4, {"GPGSV,1,1,04,01,01,001,30,02,11,016,31,03,21,031,32,04,31,046,33"}},
      {5,
       {"GPGSV,2,1,05,01,01,001,30,02,11,016,31,03,21,031,32,04,31,046,33",
        "GPGSV,2,2,05,05,41,061,34"}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> gsv = NmeaGsv(Tracker(c.channels));
    ASSERT_EQ(gsv.size(), c.texts.size()) << c.channels;
    for (size_t i = 0; i < gsv.size(); ++i) {
      ExpectWellFormed(gsv[i]);
      EXPECT_EQ(NmeaSentenceText(gsv[i].data(), gsv[i].size()), c.texts[i]);
    }
  }
}

// An elevation of 100 degrees is capped at 90, and an azimuth of 375 wraps to 015. A zero C/N0
// leaves the field empty, and 120 is capped at 99, so every field keeps its width.
TEST(NmeaOutput, GsvKeepsOutOfRangeValuesReadable) {
  TrackerSection t = Tracker(1);
  t.channels[0].satellite = 32;
  t.channels[0].elevation = 200;  // 100 degrees
  t.channels[0].azimuth = 250;    // 375 degrees
  t.channels[0].AverageCNo = 0;   // no signal: empty field
  std::vector<std::string> gsv = NmeaGsv(t);
  EXPECT_EQ(NmeaSentenceText(gsv[0].data(), gsv[0].size()), "GPGSV,1,1,01,32,90,015,");
  t.channels[0].AverageCNo = 120;
  gsv = NmeaGsv(t);
  EXPECT_EQ(NmeaSentenceText(gsv[0].data(), gsv[0].size()), "GPGSV,1,1,01,32,90,015,99");
}

// Both sections are filled once and only the type changes, so the sentence choice follows the type
// alone, in the order GGA, RMC, GSA, VTG.
TEST(NmeaOutput, OnlyMeasuredNavigationAndTrackerRecordsGiveSentences) {
  MessageRecord record;
  record.navigation = Navigation(-2700000, -4300000, 3850000);
  record.tracker = Tracker(3);
  const struct {
    MessageId type;
    std::vector<std::string> talkers;
  } cases[] = {
      {0, {}},
      {1, {}},  // the simulator's truth
      {2, {"$GPGGA", "$GPRMC", "$GPGSA", "$GPVTG"}},
      {3, {}},
      {4, {"$GPGSV"}},
      {23, {"$GPGSV"}},
      {7, {}},
      {255, {}},
  };
  for (const auto& c : cases) {
    record.type = c.type;
    const std::vector<std::string> sentences = NmeaSentencesFor(record, 2);
    ASSERT_EQ(sentences.size(), c.talkers.size()) << int{c.type};
    for (size_t i = 0; i < sentences.size(); ++i) {
      ExpectWellFormed(sentences[i]);
      EXPECT_EQ(sentences[i].substr(0, 6), c.talkers[i]);
    }
  }
}

// Minimum coordinates and velocities and maximum counts, week and time must still fit in 82
// characters with a valid checksum.
TEST(NmeaOutput, ExtremeRecordsStillGiveShortValidSentences) {
  MessageRecord record;
  record.type = 2;
  record.navigation.x = record.navigation.y = record.navigation.z = INT32_MIN;
  record.navigation.vx = record.navigation.vy = record.navigation.vz = INT16_MIN;
  record.navigation.hdop = 255;
  record.navigation.satellitesInFix = 255;
  record.navigation.week = 65535;
  record.navigation.tow = UINT32_MAX;
  for (uint8_t& s : record.navigation.satellites) s = 255;
  for (const std::string& sentence : NmeaSentencesFor(record, 2)) ExpectWellFormed(sentence);
}

// CommaLocale installs a locale whose decimal mark is ','. DecimalText must still write '.', round
// 1.26 to "1.3", show -0.001 as "0.00" with no minus sign, and write large values in fixed form.
TEST(NmeaOutput, DecimalsUseAPointWhateverTheLocale) {
  CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "localedef cannot build a test locale here";
  EXPECT_EQ(DecimalText(1.26, 1), "1.3");
  EXPECT_EQ(DecimalText(-0.001, 2), "0.00");
  EXPECT_EQ(DecimalText(1234567.891, 3), "1234567.891");
  NavigationSection s = Navigation(-2700000, -4300000, 3850000);
  s.vz = 77;
  MessageRecord record;
  record.type = 2;
  record.navigation = s;
  for (const std::string& sentence : NmeaSentencesFor(record, 2)) ExpectWellFormed(sentence);
  const std::vector<std::string> gga = Fields(NmeaGga(NavigationFixFrom(s, 2)));
  ASSERT_EQ(gga.size(), 15u);  // a ',' decimal would have split a field
  EXPECT_EQ(gga[8], "1.2");
  const std::vector<std::string> rmc = Fields(NmeaRmc(NavigationFixFrom(s, 2)));
  ASSERT_EQ(rmc.size(), 13u);
  EXPECT_EQ(rmc[7], "14.87");  // 9.625 m/s along Z, times cos(latitude)
}

}  // namespace
