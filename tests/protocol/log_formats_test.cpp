/*
 * Tests the per-message line formatters of protocol/log_formats.h and the LogLineWriter appender.
 * A parameterized table pairs each formatter with a setup function that fills a MessageRecord and
 * ProgramState, then demands a true result and the exact text. Further tests sweep whole value
 * ranges for velocity, HDOP and tracker angles, and compare LogLineWriter's integer, floating and
 * parameter-driven conversions with snprintf, so the writer must reproduce printf byte for byte. A
 * writer replaces the contents of the string it is given rather than appending, which lets tests
 * reuse one string.
 */
#include "protocol/log_formats.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "protocol/log_line_writer.h"

namespace {

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// One table row: name becomes the gtest parameter name, setup fills the inputs, and expected is
// the whole line the formatter must produce.
struct LineCase {
  const char* name;
  LogFormatter format;
  std::function<void(MessageRecord&, ProgramState&)> setup;
  std::string expected;
};

// Found by gtest through argument-dependent lookup, so a failing case prints its name instead of
// the raw bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name;
}

class LogLineFormat : public testing::TestWithParam<LineCase> {};

TEST_P(LogLineFormat, WritesTheExpectedLine) {
  const LineCase& c = GetParam();
  MessageRecord record;
  ProgramState state;
  c.setup(record, state);
  // Starting from stale text proves the formatter replaces out instead of appending to it.
  std::string out = "left over from the previous line";
  EXPECT_TRUE(c.format(record, state, out));
  EXPECT_EQ(out, c.expected);
}

// A type-2 navigation record. In the expected line velocities are in eighths (vx -9 shows -1.125,
// vy 17 shows 2.125), hdop is in fifths (7 shows 1.4), and Mode1 0x84 shows as decimal 132.
void Navigation(MessageRecord& r, ProgramState&) {
  r.type = 2;
  NavigationSection& n = r.navigation;
  n.id = 2;
  n.x = -2694685;
  n.y = -4293642;
  n.z = 3857878;
  n.vx = -9;
  n.vy = 17;
  n.vz = 0;
  n.Mode1 = 0x84;
  n.hdop = 7;
  n.Mode2 = 2;
  n.week = 1200;
  n.tow = 34567800;
  n.satellitesInFix = 5;
  // Only satellitesInFix entries print, in twelve slots, so 3,7,11,19,28 is followed by seven
  // zeros and 30 never appears.
  const uint8_t sats[] = {3, 7, 11, 19, 28, 30};  // the sixth lies beyond the count
  std::memcpy(n.satellites, sats, sizeof sats);
}

// Fills two channels and leaves the rest zero. Azimuth is scaled by 1.5 and elevation by 0.5,
// truncated: 100 shows 150, 91 shows 45, 3 shows 4 and 1 shows 0; state 0xBF shows as decimal 191,
// then the ten samples. The final field of each channel does not appear in the line.
void Tracker(MessageRecord& r, uint8_t id) {
  r.type = id;
  TrackerSection& t = r.tracker;
  t.id = id;
  t.week = 1200;
  t.tow = 34567800;
  t.channelCount = 12;
  t.channels[0] = {5, 100, 91, 0xBF, {40, 41, 42, 43, 44, 45, 46, 47, 48, 49}, 44};
  t.channels[1] = {12, 3, 1, 0, {}, 0};
}

// at7 is the one field printed in hex, as lowercase digits of its 32-bit value, so 0x1a shows '1a'
// and -2 shows 'fffffffe'; the last four arguments fill the final fields.
void RawTrack(MessageRecord& r, int16_t at7, int8_t a, int8_t b, int16_t c, int16_t d) {
  r.type = 5;
  RawTrackSection& s = r.rawTrack;
  s.id = 5;
  s.at1 = -123456;
  s.at5 = -7;
  s.at7 = at7;
  s.at9 = 987654;
  s.at13 = -1;
  s.at15 = 300;
  s.at17 = 1;
  s.at21 = -2;
  s.at25 = 3;
  s.at29 = -4;
  s.at33 = 55;
  for (int i = 0; i < 10; ++i) s.at35[i] = static_cast<uint8_t>(i + 1);
  s.at45 = static_cast<uint8_t>(a);
  s.at46 = static_cast<uint8_t>(b);
  s.at47 = c;
  s.at49 = d;
}

void Error(MessageRecord& r, uint16_t code, std::initializer_list<uint32_t> params) {
  r.type = 10;
  r.error.id = 10;
  r.error.code = code;
  r.error.count = static_cast<uint16_t>(params.size());
  int i = 0;
  for (uint32_t p : params) r.error.params[i++] = p;
}

// Generation 1 makes FormatRxMgrParamsLine read the short layout. Some fields are in tenths: 75
// shows 'ElevMask:7.5 deg', 12 shows '1.2 m/s^2' and 5 shows '0.5 m/s'.
void ShortParams(MessageRecord& r, ProgramState& s) {
  s.RxSoftwareGeneration = 1;
  r.type = 19;
  r.rxMgrShort = {19, 0, 1, 2, -150, 3, 30, 15, 1, 2, 3, 60, 75, 28, -5, 12, 5, 3, 50, 300};
}

// Generation 2 selects the long layout; elevMask 50 shows 5.0 deg, and with wakeOnCall, dozeCycle
// and userTasks unset the lines read 'Continuous power enabled' and 'User tasks disabled'.
void LongParams(MessageRecord& r, ProgramState& s) {
  s.RxSoftwareGeneration = 2;
  r.type = 19;
  RxMgrLongSection& l = r.rxMgrLong;
  l.id = 19;
  l.altMode = 0;
  l.altSource = 1;
  l.altitude = 250;
  l.degradedMode = 4;
  l.degradedTimeout = 20;
  l.drTimeout = 10;
  l.trkSmoothMode = 0;
  l.staticNav = 1;
  l.threeSvLsq = 0;
  l.dopMaskMode = 4;
  l.elevMask = 50;
  l.pwrMask = 30;
  l.dgpsSrc = 1;
  l.dgpsMode = 0;
  l.dgpsTimeout = 45;
  l.maxAcqTime = 120000;
  l.maxOffTime = 30000;
}

const char kLongHead[] =
    "Polling Navigation Parameters\nAltMode: auto\nAltSource: fixed\nAltitude: 250\n"
    "DegradedMode: disabled\nDegradedTimeout: 20 s\nDRTimeout: 10 s\nTrkSmoothMode: disabled\n"
    "StaticNav: enabled\n3SV LSQ: disabled\nDOPMaskMode: disabled\nElevMask:5.0 deg\n"
    "PwrMask: 30 dBHz\nDGPSSrc: WAAS\nDGPSMode: auto\nDGPSTimeout: 45 s\n";
const char kLongTail[] = "MaxAcqTime = 120000 ms; MaxOffTime = 30000 ms\n";

// Zero-fills the buffer, copies length bytes and sets the declared length separately, so a case
// can declare more characters than it copies.
void Text(ProgramState& s, const char* text, size_t length, uint8_t declared) {
  std::memset(s.AsciiText, 0, sizeof s.AsciiText);
  std::memcpy(s.AsciiText, text, length);
  s.AsciiTextLength = declared;
}

// An unused channel: four zero fields and ten zero samples. On the reference tracker (id 3) each
// sample is offset by 255, so 0 shows 255 and 40 shows 295.
const std::string kIdleSlot = ",0,0,0,0" + Repeat(",0", 10);
const std::string kIdleReferenceSlot = ",0,0,0,0" + Repeat(",255", 10);

const LineCase kLineCases[] = {
    {"NavigationNegative", FormatNavigationLine, Navigation,
     "2,-2694685,-4293642,3857878,-1.125,2.125,0.000,132,1.4,2,1200,34567800,5,"
     "3,7,11,19,28,0,0,0,0,0,0,0"},
    {"NavigationMoreThanTwelveInFix", FormatNavigationLine,
     [](MessageRecord& r, ProgramState& s) {
       // Extremes of the navigation line: vx -32768 shows -4096.000, hdop 255 shows 51.0, and a
       // count of 14 prints as 14 while only twelve satellite slots follow.
       Navigation(r, s);
       r.navigation.id = 1;
       r.navigation.vx = -32768;
       r.navigation.hdop = 255;
       r.navigation.satellitesInFix = 14;
       for (int i = 0; i < 12; ++i) r.navigation.satellites[i] = static_cast<uint8_t>(i + 1);
     },
     "1,-2694685,-4293642,3857878,-4096.000,2.125,0.000,132,51.0,2,1200,34567800,14,"
     "1,2,3,4,5,6,7,8,9,10,11,12"},
    {"MeasuredTracker", FormatTrackerLine, [](MessageRecord& r, ProgramState&) { Tracker(r, 4); },
     "4,1200,34567800,12,5,150,45,191,40,41,42,43,44,45,46,47,48,49,12,4,0,0" + Repeat(",0", 10) +
         Repeat(kIdleSlot, 10)},
    {"ReferenceTrackerOffsetsSamples", FormatTrackerLine,
     [](MessageRecord& r, ProgramState&) { Tracker(r, 3); },
     "3,1200,34567800,12,5,150,45,191,295,296,297,298,299,300,301,302,303,304,12,4,0,0" +
         Repeat(",255", 10) + Repeat(kIdleReferenceSlot, 10)},
    {"CompactTrackerHexState", FormatCompactTrackerLine,
     [](MessageRecord& r, ProgramState&) {
       // Per channel the compact line has the id, azimuth times 1.5 truncated (201 shows 301),
       // elevation times 0.5 (120 shows 60), the state as at least two uppercase hex digits (0xA
       // shows 0A, 0x1BF shows 1BF) and one value. The third channel is past channelCount and is
       // not printed.
       r.type = 23;
       r.tracker.id = 23;
       r.tracker.channelCount = 2;
       r.tracker.channels[0] = {9, 201, 120, 0xA, {38, 38, 38, 38, 38, 38, 38, 38, 38, 38}, 38};
       r.tracker.channels[1] = {22, 0, 179, 0x1BF, {44, 44, 44, 44, 44, 44, 44, 44, 44, 44}, 44};
       r.tracker.channels[2] = {7, 7, 7, 7, {7}, 7};  // beyond the reported count
     },
     "23,2,9,301,60,0A,38,22,0,89,1BF,44"},
    {"CompactTrackerCountAboveTwelve", FormatCompactTrackerLine,
     [](MessageRecord& r, ProgramState&) {
       // A count above twelve prints as given, but only twelve zero channels follow, each with its
       // state as '00'.
       r.type = 23;
       r.tracker.id = 23;
       r.tracker.channelCount = 13;
     },
     "23,13" + Repeat(",0,0,0,00,0", 12)},
    {"RawTrackWithoutTail", FormatRawTrackLine,
     [](MessageRecord& r, ProgramState&) { RawTrack(r, 0x1a, 0, 0, 100, 15); },
     "5,-123456,-7,1a,987654,-1,300,1,-2,3,-4,55,1,2,3,4,5,6,7,8,9,10,0,0,100,15"},
    {"RawTrackWithTailAndNegativeHex", FormatRawTrackLine,
     [](MessageRecord& r, ProgramState&) { RawTrack(r, -2, 7, 8, -9, 10); },
     "5,-123456,-7,fffffffe,987654,-1,300,1,-2,3,-4,55,1,2,3,4,5,6,7,8,9,10,7,8,-9,10"},
    {"SoftwareVersion", FormatSoftwareVersionLine,
     [](MessageRecord& r, ProgramState&) {
       r.type = 6;
       // Twenty bytes with no terminator; the line must show exactly those twenty characters.
       std::memcpy(r.softwareVersion.text, "2.3.1ABCDEFGHIJKLMNO", 20);
     },
     "SW Version: 2.3.1ABCDEFGHIJKLMNO"},
    {"ClockStatus", FormatClockStatusLine,
     [](MessageRecord& r, ProgramState&) {
       r.type = 7;
       r.clockStatus = {1200, 345678, 8, 95000, 4294967295u, 345678123, 7};
     },
     "Week:1200  TOW:345678  EstGPSTime:345678123 ms  SVCnt:8  Clock Drift:95000 Hz  "
     "Clock Bias:4294967295 ns"},
    {"SubframeSatelliteZeroIsEmpty", FormatSubframeLine,
     [](MessageRecord& r, ProgramState&) {
       r.type = 8;
       // Satellite 0 gives an empty line, and the formatter still returns true.
       r.subframe = {8, 3, 0, {1, 2, 3}};
     },
     ""},
    {"SubframeWords", FormatSubframeLine,
     [](MessageRecord& r, ProgramState&) {
       r.type = 8;
       // Each word prints as lowercase hex left-justified in eight columns plus a space; the 3
       // before the satellite number shows as 03.
       r.subframe = {8, 3, 17, {0x8b0000, 0x12345678, 0, 0xffffffff, 1, 2, 3, 4, 5, 0xabcdef}};
     },
     ": 03 17 8b0000   12345678 0        ffffffff 1        2        3        4        "
     "5        abcdef   "},
    {"Throughput", FormatThroughputLine,
     [](MessageRecord& r, ProgramState&) {
       r.type = 9;
       // Fields are zero-padded to fixed widths: 12 shows 012, 5 shows 005 and 7 shows 0007.
       r.throughput = {9, 5, 12, 1234, 7};
     },
     "ThrPut(186=1ms): Latency:012 SegStatMax:005 AveTrkTime:1234 Nav Complete:0007 ms"},
    {"ErrorOneUnsignedParameter", FormatErrorLine,
     [](MessageRecord& r, ProgramState&) { Error(r, 0x1001, {0xFFFFFFFF}); },
     "VCO lock lost in 4294967295 msec"},
    {"ErrorZeroPaddedSatellite", FormatErrorLine,
     [](MessageRecord& r, ProgramState&) {
       // Each code has its own format; the satellite number pads to two digits, and in the next
       // case 0xFFFFFFFF read as signed shows -1 in the same width.
       Error(r, 2, {5, 3});
     },
     "Bad parity from SV 05, subframe 3"},
    {"ErrorNegativeZeroPadded", FormatErrorLine,
     [](MessageRecord& r, ProgramState&) {
       Error(r, 2, {0xFFFFFFFF, 0xFFFFFFFE});
     },
     "Bad parity from SV -1, subframe -2"},
    {"ErrorThreeSignedParameters", FormatErrorLine,
     [](MessageRecord& r, ProgramState&) {
       Error(r, 13, {static_cast<uint32_t>(-2694685), static_cast<uint32_t>(-4293642), 3857878});
     },
     "SRAM: Bad position during startup, x:-2694685 y:-4293642 z:3857878"},
    {"ErrorEighteenParameters", FormatErrorLine,
     [](MessageRecord& r, ProgramState&) {
       Error(
           r, 0x1007,
           {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, static_cast<uint32_t>(-18)});
     },
     "Krause solution poor:\nPOS = 1 2 3 PR = 4 5 6\nSAT1= 7 8 9\nSAT2= 10 11 12\n"
     "SAT3= 13 14 15\nSAT4= 16 17 -18"},
    {"ErrorHexAddress", FormatErrorLine,
     [](MessageRecord& r, ProgramState&) { Error(r, 0x2003, {0x2000ABCD}); },
     "Memory test failed at 0x2000abcd"},
    {"ErrorWithoutParameters", FormatErrorLine,
     [](MessageRecord& r, ProgramState&) { Error(r, 0x1008, {}); },
     "SRAM control flags contain bad checksum"},
    {"ErrorUnknownCode", FormatErrorLine,
     [](MessageRecord& r, ProgramState&) {
       // An unknown code falls back to lowercase hex without padding; only the first six
       // parameters appear, so 77 is dropped and 16 shows 10.
       Error(r, 4101, {0xdeadbeef, 1, 0, 0xffffffff, 16, 255, 77});
     },
     "Unknown format: deadbeef 1 0 ffffffff 10 ff"},
    {"Ack", FormatAckLine,
     [](MessageRecord& r, ProgramState&) {
       r.type = 11;
       r.ack = {11, 136};
     },
     "Ack: MID_SetNavMode"},
    {"NakOfUnnamedMessage", FormatNakLine,
     [](MessageRecord& r, ProgramState&) {
       r.type = 12;
       r.nak = {12, 17};
     },
     "Nak: Unknown MID:17"},
    {"VisibleList", FormatVisibleListLine,
     [](MessageRecord& r, ProgramState&) {
       r.type = 13;
       r.visibleList.id = 13;
       r.visibleList.count = 2;
       // SVID pads to two digits, azimuth prints signed without padding, and elevation pads to
       // three columns including the sign, so -3 shows -03. The third entry is past count and must
       // not appear.
       r.visibleList.entries[0] = {5, -45, 12};
       r.visibleList.entries[1] = {31, 270, -3};
       r.visibleList.entries[2] = {9, 9, 9};  // beyond the count
     },
     "Visible List\nSVID:05  Az:-45  El:012\nSVID:31  Az:270  El:-03\n"},
    {"EmptyVisibleList", FormatVisibleListLine,
     [](MessageRecord& r, ProgramState&) { r.type = 13; }, "Visible List\n"},
    {"AlmanacSignedWords", FormatAlmanacLine,
     [](MessageRecord& r, ProgramState&) {
       r.type = 14;
       // Almanac words print as signed 16-bit values (0xFFFF is -1, 0x8000 is -32768), fourteen in
       // all, each followed by ', '.
       r.almanac = {14, 7, {0xFFFF, 0x8000, 0x7FFF}};
     },
     "ALMANAC SVID:07  -1, -32768, 32767, " + Repeat("0, ", 11)},
    {"EphemerisUnsignedWords", FormatEphemerisLine,
     [](MessageRecord& r, ProgramState&) {
       r.type = 15;
       // Ephemeris words print unsigned, so the same patterns show 65535 and 32768; 45 words are
       // printed and words[44] is the last.
       r.ephemeris = {15, 32, {0xFFFF, 0x8000}};
       r.ephemeris.words[44] = 12;
     },
     "EPHEMERIS SVID:32  65535, 32768, " + Repeat("0, ", 42) + "12, "},
    {"RawDgps", FormatRawDgpsLine,
     [](MessageRecord& r, ProgramState&) {
       r.type = 17;
       r.rawDgps.id = 17;
       std::strcpy(r.rawDgps.hex, "0AFF10");
     },
     "17,0AFF10"},
    {"OkToSend", FormatOkToSendLine,
     [](MessageRecord& r, ProgramState&) {
       r.type = 18;
       r.okToSend = {18, 1};
     },
     "18,1"},
    {"ParamsGenerationOne", FormatRxMgrParamsLine, ShortParams,
     "Polling Navigation Parameters\nAltConstraint: auto\nAltMode: always\nAltSource: dynamic\n"
     "Altitude: -150\nDegradedMode: time only\nDegradedTimeout: 30 s\nDRTimeout: 15 s\n"
     "TrackSmoothMode: enabled\nDOPMaskMode: HDOP\nDGPSMode: mixed\nDGPSTimeout: 60 s\n"
     "ElevMask:7.5 deg\nPowerMask: 28 dBHz\nEditResidualThreshold: -5\n"
     "SteadyDetectThreshold: 1.2 m/s^2\nStaticNavThreshold: 0.5 m/s\nLP state: doze cycle\n"
     "LP DutyCycle: 50%\nLP OnTime: 300 ms"},
    {"ParamsGenerationOneValueWithoutWord", FormatRxMgrParamsLine,
     [](MessageRecord& r, ProgramState& s) {
       ShortParams(r, s);
       // Values with no matching word print as plain numbers, here 7 and 200.
       r.rxMgrShort.altMode = 7;
       r.rxMgrShort.lpState = 200;
     },
     "Polling Navigation Parameters\nAltConstraint: auto\nAltMode: 7\nAltSource: dynamic\n"
     "Altitude: -150\nDegradedMode: time only\nDegradedTimeout: 30 s\nDRTimeout: 15 s\n"
     "TrackSmoothMode: enabled\nDOPMaskMode: HDOP\nDGPSMode: mixed\nDGPSTimeout: 60 s\n"
     "ElevMask:7.5 deg\nPowerMask: 28 dBHz\nEditResidualThreshold: -5\n"
     "SteadyDetectThreshold: 1.2 m/s^2\nStaticNavThreshold: 0.5 m/s\nLP state: 200\n"
     "LP DutyCycle: 50%\nLP OnTime: 300 ms"},
    {"ParamsGenerationTwoWakeOnCall", FormatRxMgrParamsLine,
     [](MessageRecord& r, ProgramState& s) {
       LongParams(r, s);
       r.rxMgrLong.wakeOnCall = 1;
       // With both set, only the Wake-On-Call line appears.
       r.rxMgrLong.dozeCycle = 1;  // wake-on-call wins
       r.rxMgrLong.userTasks = 1;
       r.rxMgrLong.userTaskPeriod = 5;
     },
     std::string(kLongHead) + "Wake-On-Call enabled\nUser tasks enabled, period = 5\n" + kLongTail},
    {"ParamsGenerationTwoDozeCycle", FormatRxMgrParamsLine,
     [](MessageRecord& r, ProgramState& s) {
       LongParams(r, s);
       r.rxMgrLong.dozeCycle = 1;
       // The duty cycle is lpOnTime / lpCyclePeriod as a percentage with six decimals: 200 / 1000
       // gives 20.000000%, and 1 / 3 in the next case gives 33.333333%.
       r.rxMgrLong.lpOnTime = 200;
       r.rxMgrLong.lpCyclePeriod = 1000;
     },
     std::string(kLongHead) +
         "DozeCycle enabled with 200 ms on, 20.000000% duty cycle\nUser tasks disabled\n" +
         kLongTail},
    {"ParamsGenerationTwoDozeCycleThird", FormatRxMgrParamsLine,
     [](MessageRecord& r, ProgramState& s) {
       LongParams(r, s);
       r.rxMgrLong.dozeCycle = 1;
       r.rxMgrLong.lpOnTime = 1;
       r.rxMgrLong.lpCyclePeriod = 3;
     },
     std::string(kLongHead) +
         "DozeCycle enabled with 1 ms on, 33.333333% duty cycle\nUser tasks disabled\n" +
         kLongTail},
    {"ParamsGenerationTwoDozeCycleZeroPeriod", FormatRxMgrParamsLine,
     [](MessageRecord& r, ProgramState& s) {
       LongParams(r, s);
       r.rxMgrLong.dozeCycle = 1;
       // A zero period gives 0.000000% rather than a division by zero.
       r.rxMgrLong.lpOnTime = 200;
     },
     std::string(kLongHead) +
         "DozeCycle enabled with 200 ms on, 0.000000% duty cycle\nUser tasks disabled\n" +
         kLongTail},
    {"ParamsGenerationTwoDozeCycleZeroOnTime", FormatRxMgrParamsLine,
     [](MessageRecord& r, ProgramState& s) {
       LongParams(r, s);
       r.rxMgrLong.dozeCycle = 1;
       r.rxMgrLong.lpCyclePeriod = 1000;
     },
     std::string(kLongHead) +
         "DozeCycle enabled with 0 ms on, 0.000000% duty cycle\nUser tasks disabled\n" + kLongTail},
    {"ParamsGenerationTwoContinuous", FormatRxMgrParamsLine, LongParams,
     std::string(kLongHead) + "Continuous power enabled\nUser tasks disabled\n" + kLongTail},
    {"ParamsGenerationUnknownIsEmpty", FormatRxMgrParamsLine,
     [](MessageRecord& r, ProgramState& s) {
       ShortParams(r, s);
       // An unknown generation (0) and a pending one (-1) both give an empty line while still
       // returning true.
       s.RxSoftwareGeneration = 0;
     },
     ""},
    {"ParamsGenerationPendingIsEmpty", FormatRxMgrParamsLine,
     [](MessageRecord& r, ProgramState& s) {
       LongParams(r, s);
       s.RxSoftwareGeneration = -1;
     },
     ""},
    {"Dev28", FormatDev28Line,
     [](MessageRecord& r, ProgramState&) {
       r.type = 28;
       // 4000000000u appears as -294967296, its 32-bit pattern read as signed (4000000000 -
       // 4294967296). Doubles print with '%.10e', and 0.1f widens to 1.0000000149e-01.
       r.dev28 = {28,
                  3,
                  4000000000u,
                  4,
                  1.0 / 3,
                  -12345.678,
                  0.1f,
                  0.0,
                  65535,
                  255,
                  {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                  1,
                  2,
                  -3,
                  4,
                  5};
     },
     "28,3,-294967296,4,3.3333333333e-01,-1.2345678000e+04,1.0000000149e-01,0.0000000000e+00,"
     "65535,255,0,1,2,3,4,5,6,7,8,9,1,2,-3,4,5"},
    {"Dev29", FormatDev29Line,
     [](MessageRecord& r, ProgramState&) {
       r.type = 29;
       // Floats print at double precision: 1e-10f shows 1.0000000134e-10 and FLT_MAX shows
       // 3.4028234664e+38.
       r.dev29 = {29, -100, 200, 7, {1.5f, -2.25f, 1e-10f, FLT_MAX, 0.0f}};
     },
     "29,-100,200,7,1.5000000000e+00,-2.2500000000e+00,1.0000000134e-10,3.4028234664e+38,"
     "0.0000000000e+00"},
    {"Dev30", FormatDev30Line,
     [](MessageRecord& r, ProgramState&) {
       r.type = 30;
       // 1e-300 keeps its three-digit exponent, and the float -0.0f keeps its sign.
       r.dev30 = {30, 12, 2.5e6, {1, 2, 3}, {-1, -2, -3}, 1e-300, 0.5f, 9, {1.25f, 0.0f, -0.0f}};
     },
     "30,12,2.5000000000e+06,1.0000000000e+00,2.0000000000e+00,3.0000000000e+00,"
     "-1.0000000000e+00,-2.0000000000e+00,-3.0000000000e+00,1.0000000000e-300,5.0000000000e-01,"
     "9,1.2500000000e+00,0.0000000000e+00,-0.0000000000e+00"},
    {"Dev31", FormatDev31Line,
     [](MessageRecord& r, ProgramState&) {
       r.type = 31;
       Dev31Section& d = r.dev31;
       // The aggregate fills fields in declaration order; the members after it are set by name,
       // and at39[1] stays zero.
       d = {31,
            1,
            2,
            3,
            0.25f,
            8,
            {-9, 10, 11},
            15,
            16,
            {17, 18, -19},
            23,
            24,
            26,
            -28,
            30,
            31,
            33,
            34,
            36,
            -37,
            {},
            0,
            0,
            0,
            0,
            0,
            0};
       d.at39[0] = 39.5;
       d.at39[2] = 1e10;
       d.at63 = 63;
       d.at64 = -64.125;
       d.at72 = -72;
       d.at74 = 74;
       d.at75 = 75e-5;
       d.at83 = 83;
     },
     "31,1,2,3,2.5000000000e-01,8,-9,10,11,15,16,17,18,-19,23,24,26,-28,30,31,33,34,36,-37,"
     "3.9500000000e+01,0.0000000000e+00,1.0000000000e+10,63,-6.4125000000e+01,-72,74,"
     "7.5000000000e-04,83"},
    {"TextLineBreaksBecomeSpaces", FormatTextLine,
     [](MessageRecord& r, ProgramState& s) {
       r.type = 255;
       Text(s, "AB\rC\nD", 6, 6);
     },
     "AB C D"},
    {"TextRightAlignedInItsLength", FormatTextLine,
     [](MessageRecord& r, ProgramState& s) {
       r.type = 255;
       // The declared length is the field width: 'ab' in five columns gets three leading spaces.
       Text(s, "ab", 2, 5);
     },
     "   ab"},
    {"EmptyText", FormatTextLine,
     [](MessageRecord& r, ProgramState& s) {
       r.type = 255;
       Text(s, "", 0, 0);
     },
     ""},
};

INSTANTIATE_TEST_SUITE_P(Formats, LogLineFormat, testing::ValuesIn(kLineCases),
                         [](const testing::TestParamInfo<LineCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(LogLineFormat, FullLengthTextKeepsEveryCharacter) {
  MessageRecord record;
  record.type = 255;
  ProgramState state;
  // 255 characters fill the declared length, with line breaks at both ends to show the first and
  // last characters are still converted.
  std::string text(255, 'x');
  text[0] = '\n';
  text[254] = '\r';
  Text(state, text.data(), text.size(), 255);
  std::string out;
  ASSERT_TRUE(FormatTextLine(record, state, out));
  EXPECT_EQ(out, " " + std::string(253, 'x') + " ");
}

// The integer shortcuts must print exactly what printf prints for the scaled values.
TEST(LogLineFormat, VelocityAndHdopMatchPrintfForEveryValue) {
  MessageRecord record;
  ProgramState state;
  Navigation(record, state);
  std::string out;
  char expected[256];
  // Every int16 velocity and, through v & 0xFF, every hdop byte; the line up to hdop must equal
  // snprintf of the scaled values, for instance -32768 * 0.125 = -4096.000 and 255 * 0.2 = 51.0.
  for (int v = -32768; v <= 32767; ++v) {
    record.navigation.vx = static_cast<int16_t>(v);
    record.navigation.hdop = static_cast<uint8_t>(v & 0xFF);
    ASSERT_TRUE(FormatNavigationLine(record, state, out));
    std::snprintf(expected, sizeof expected, "2,-2694685,-4293642,3857878,%.3f,%.3f,%.3f,132,%.1f",
                  v * 0.125, 17 * 0.125, 0.0, (v & 0xFF) * 0.2);
    ASSERT_EQ(out.compare(0, std::strlen(expected), expected), 0) << v;
  }
}

TEST(LogLineFormat, TrackerAnglesTruncateLikeACast) {
  MessageRecord record;
  record.type = 4;
  record.tracker.id = 4;
  ProgramState state;
  std::string out;
  // The int cast truncates toward zero, so a byte of 255 shows azimuth 382 (from 382.5) and
  // elevation 127 (from 127.5).
  for (int v = 0; v < 256; ++v) {
    record.tracker.channels[0].azimuth = static_cast<uint8_t>(v);
    record.tracker.channels[0].elevation = static_cast<uint8_t>(v);
    ASSERT_TRUE(FormatTrackerLine(record, state, out));
    std::string expected = "4,0,0,0,0," + std::to_string(static_cast<int>(v * 1.5)) + "," +
                           std::to_string(static_cast<int>(v * 0.5)) + ",0,";
    ASSERT_EQ(out.compare(0, expected.size(), expected), 0) << v;
  }
}

// The appender against printf itself ("%-08lx" is "%-8lx": the '-' wins over the '0').
TEST(LogLineWriter, IntegerConversionsMatchPrintf) {
  const long long values[] = {0,   1,    -1,   7,     -7,     42,           -42,
                              999, -999, 1000, 65535, -32768, 2147483647LL, -2147483648LL};
  char expected[128];
  std::string out;
  for (long long v : values) {
    long l = static_cast<long>(v);
    // u keeps only the low 32 bits, so -1 prints as ffffffff in hex and 4294967295 as %lu.
    unsigned long u = static_cast<unsigned long>(static_cast<uint32_t>(v));
    {
      LogLineWriter w(out);  // the line is complete once the writer is gone
      w.Int(v).Char('|').ZeroPadded(v, 2).Char('|').ZeroPadded(v, 3).Char('|').ZeroPadded(v, 4);
      w.Char('|').Hex(u, 2, false).Char('|').Hex(u, 2, true).Char('|').HexLeft(u, 8).Char('|');
      w.Unsigned(u);
    }
    std::snprintf(expected, sizeof expected, "%ld|%02ld|%03ld|%04ld|%02lx|%02lX|%-8lx|%lu", l, l, l,
                  l, u, u, u, u);
    EXPECT_EQ(out, expected) << v;
  }
}

TEST(LogLineWriter, DecimalDigitsAtEveryLength) {
  std::string out;
  // p runs 1, 10, ... up to 10^18; each length is tried with p - 1, p, p + 1 and 3p + 7, which
  // still fits in a signed 64-bit integer.
  for (unsigned long long p = 1; p <= 1000000000000000000ULL; p *= 10) {
    for (unsigned long long v : {p - 1, p, p + 1, 3 * p + 7}) {
      // Each new writer on out starts it afresh, so out holds only this number.
      LogLineWriter(out).Unsigned(v);
      ASSERT_EQ(out, std::to_string(v));
      LogLineWriter(out).Int(-static_cast<long long>(v));
      ASSERT_EQ(out, std::to_string(-static_cast<long long>(v)));
    }
  }
  LogLineWriter(out).Unsigned(18446744073709551615ULL);
  EXPECT_EQ(out, "18446744073709551615");
  // Numbers below a thousand come from a table; each one, and one after another.
  for (int v = -1; v <= 1001; ++v) {
    {
      LogLineWriter w(out);
      // -1 to 1001 crosses both ends of the table; chaining numbers in one writer checks nothing
      // carries over, and at v = -1 Unsigned gets 0.
      w.Int(v).Char(',').Unsigned(static_cast<unsigned>(v + 1)).Int(v).CommaInt(v).CommaInt(-v);
    }
    ASSERT_EQ(out, std::to_string(v) + "," + std::to_string(static_cast<unsigned>(v + 1)) +
                       std::to_string(v) + "," + std::to_string(v) + "," + std::to_string(-v));
  }
}

TEST(LogLineWriter, FloatingConversionsMatchPrintf) {
  // A fixed seed keeps failures reproducible. Raw bit patterns reach subnormals, infinities and
  // NaNs, while random 32-bit integers over 1000 add ordinary decimals.
  std::mt19937_64 random(12345);
  std::vector<double> values = {0.0,
                                -0.0,
                                0.5,
                                2.5,
                                0.125,
                                1e-320,
                                DBL_MAX,
                                -DBL_MAX,
                                DBL_MIN,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(),
                                -std::numeric_limits<double>::quiet_NaN()};
  for (int i = 0; i < 20000; ++i) {
    uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    values.push_back(d);
    values.push_back(static_cast<double>(static_cast<int32_t>(bits)) / 1000.0);
  }
  std::string out;
  std::vector<char> expected(1024);
  for (double v : values) {
    LogLineWriter(out).Scientific(v, 10);
    std::snprintf(expected.data(), expected.size(), "%.10e", v);
    ASSERT_EQ(out, expected.data());
    LogLineWriter(out).Fixed(v, 1).Char('|').Fixed(v);
    std::snprintf(expected.data(), expected.size(), "%.1f|%f", v, v);
    ASSERT_EQ(out, expected.data());
  }
}

struct FormattedCase {
  const char* format;
  uint32_t params[4];
};

// Formatted reads printf-style text with 32-bit parameters; an 'l' modifier does not widen them,
// so '%ld' of 0xFFFFFFFF must show -1, as the 32-bit snprintf calls below do.
TEST(LogLineWriter, ParameterFormatsMatchPrintfOfThirtyTwoBitArguments) {
  const FormattedCase cases[] = {
      {"%ld %lu %lx %02ld", {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 3}},
      {"[%5d][%-5d][%05d][%x]", {static_cast<uint32_t>(-12), 34, 56, 0xABC}},
      {"[%X][%08lx][%-8lu]", {0xBEEF, 0x1F, 99, 0}},
      {"100%% of %d", {7, 0, 0, 0}},
  };
  char expected[128];
  std::string out;
  for (const FormattedCase& c : cases) {
    LogLineWriter(out).Formatted(c.format, c.params, 4);
    const uint32_t* p = c.params;
    // c refers to an entry of cases, so comparing format pointers tells which case is running.
    if (c.format == cases[0].format) {
      std::snprintf(expected, sizeof expected, "%d %u %x %02d", static_cast<int32_t>(p[0]), p[1],
                    p[2], static_cast<int32_t>(p[3]));
    } else if (c.format == cases[1].format) {
      std::snprintf(expected, sizeof expected, "[%5d][%-5d][%05d][%x]", static_cast<int32_t>(p[0]),
                    static_cast<int32_t>(p[1]), static_cast<int32_t>(p[2]), p[3]);
    } else if (c.format == cases[2].format) {
      std::snprintf(expected, sizeof expected, "[%X][%08x][%-8u]", p[0], p[1], p[2]);
    } else {
      std::snprintf(expected, sizeof expected, "100%% of %d", static_cast<int32_t>(p[0]));
    }
    EXPECT_EQ(out, expected) << c.format;
  }
}

TEST(LogLineWriter, ParameterFormatsNeverReadBeyondTheirParameters) {
  const uint32_t params[2] = {1, 2};
  std::string out;
  LogLineWriter(out).Formatted("%d %d %d %d", params, 2);
  EXPECT_EQ(out, "1 2 0 0");
  // Conversions that take no integer are copied rather than fed a parameter.
  LogLineWriter(out).Formatted("%s and %n then %d%", params, 2);
  EXPECT_EQ(out, "%s and %n then 1%");
  LogLineWriter(out).Formatted(nullptr, params, 2);
  EXPECT_EQ(out, "");
}

}  // namespace
