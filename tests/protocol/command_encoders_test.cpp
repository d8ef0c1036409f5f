/*
 * Checks the command encoders, which build payloads that start with the message identifier and
 * carry multi-byte fields big-endian. Dialog-style text fields are parsed with LeadingInteger, so
 * bad text becomes 0 and out-of-range numbers saturate. Some encoders pick the identifier or the
 * number of payloads from the receiver generation, and EncodeOperatingMode returns an empty
 * payload for an unknown mode. Utc builds the broken-down time given to
 * EncodeNavigationInitialization.
 */
#include "protocol/command_encoders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// tm_year counts from 1900 and tm_mon from 0; the weekday, yearday and isdst fields stay zero.
std::tm Utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

// LeadingInteger skips leading spaces, takes one optional sign and stops at the first non-digit.
// Text with no digits gives 0, and values beyond int32 clamp to its limits instead of wrapping.
TEST(LeadingIntegerTest, ReadsLikeAtoiWithoutOverflow) {
  struct Case {
    const char* text;
    int32_t expected;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"  42x", 42},
      {"-7", -7},
      {"+5", 5},
      {"19200 baud", 19200},
      {"2147483647", 2147483647},
      {"2147483648", std::numeric_limits<int32_t>::max()},
      {"99999999999999999999", std::numeric_limits<int32_t>::max()},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"-99999999999999999999", std::numeric_limits<int32_t>::min()},
  };
  for (const Case& c : cases) EXPECT_EQ(LeadingInteger(c.text), c.expected) << c.text;
}

// ---------------------------------------------------------------- 128

TEST(NavigationInitializationTest, ResetConfigurationFlags) {
  // Mode 0 to 4 map to 0x00, 0x02, 0x03, 0x04 and 0x08, and any other mode (7 or -1) falls back to
  // 0x04. The three flags add 0x10, 0x20 and 0x40, so mode 4 with all flags gives
  // 0x08|0x10|0x20|0x40 = 0x78.
  struct Case {
    int mode;
    bool raw, dev, nmea;
    uint8_t expected;
  } cases[] = {
      {0, false, false, false, 0x00},  {1, false, false, false, 0x02},
      {2, false, false, false, 0x03},  {3, false, false, false, 0x04},
      {4, false, false, false, 0x08},  {7, false, false, false, 0x04},
      {-1, false, false, false, 0x04}, {0, true, false, false, 0x10},
      {0, false, true, false, 0x20},   {0, false, false, true, 0x40},
      {3, true, true, false, 0x34},    {4, true, true, true, 0x78},
  };
  for (const Case& c : cases) {
    NavigationInitialization init;
    init.resetMode = c.mode;
    init.rawTrack = c.raw;
    init.developmentData = c.dev;
    init.developmentNmea = c.nmea;
    EXPECT_EQ(ResetConfiguration(init), c.expected) << "mode " << c.mode;
  }
}

TEST(NavigationInitializationTest, EncodesStoredValuesBigEndian) {
  NavigationInitialization init;
  init.x = 0x00123456;
  init.y = -2;
  init.z = 0x0A0B0C0D;
  init.clock = 96000;
  init.timeOfWeek = 12300;
  init.weekNumber = 1234;
  init.channels = 12;
  init.resetMode = 3;
  init.rawTrack = true;
  init.developmentData = true;
  // Layout: identifier, x, y and z as 4 bytes each (y = -2 as 0xFFFFFFFE), clock 96000 =
  // 0x00017700, time of week 12300 = 0x0000300C, week 1234 = 0x04D2, channels, then reset flags
  // 0x04|0x10|0x20 = 0x34.
  const Payload expected = {128,  0x00, 0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF, 0xFE,
                            0x0A, 0x0B, 0x0C, 0x0D, 0x00, 0x01, 0x77, 0x00, 0x00,
                            0x00, 0x30, 0x0C, 0x04, 0xD2, 12,   0x34};
  // The clock is ignored while the stored time is used.
  EXPECT_EQ(EncodeNavigationInitialization(init, Utc(2023, 11, 14, 22, 13, 20)), expected);
}

TEST(NavigationInitializationTest, ComputerClockReplacesWeekAndTime) {
  NavigationInitialization init;
  init.useDosTime = true;
  init.weekNumber = 1;
  init.timeOfWeek = 1;
  const Payload p = EncodeNavigationInitialization(init, Utc(2023, 11, 14, 22, 13, 20));
  ASSERT_EQ(p.size(), 25u);
  // GPS time is 18 leap seconds ahead of the clock's UTC: week 2288 = 0x08F0,
  // 25281800 hundredths = 0x0181C508.
  EXPECT_EQ(Payload(p.begin() + 17, p.begin() + 23), (Payload{0x01, 0x81, 0xC5, 0x08, 0x08, 0xF0}));
}

// ---------------------------------------------------------------- fixed layouts

TEST(FixedCommandTest, PollsAndProtocolSwitch) {
  // 0x84 is 132; the ephemeris poll carries one more zero byte than the others.
  EXPECT_EQ(EncodePollSoftwareVersion(), (Payload{0x84, 0x00}));
  EXPECT_EQ(EncodeSwitchToUser1Protocol(), (Payload{135, 4}));
  EXPECT_EQ(EncodePollClockStatus(), (Payload{144, 0}));
  EXPECT_EQ(EncodePollAlmanac(), (Payload{146, 0}));
  EXPECT_EQ(EncodePollEphemeris(), (Payload{147, 0, 0}));
  EXPECT_EQ(EncodePollNavigationParameters(), (Payload{152, 0}));
}

TEST(SetAlmanacTest, AllSatellitesBigEndianSatelliteOneFirst) {
  // Satellite s, word w lands at byte 1 + (14s + w)*2, high byte first. For example [31][13] gives
  // 1 + 447*2 = 895, and 1 + 32*14*2 = 897 bytes in all.
  uint16_t table[kCollectionSatellites][kAlmanacWords] = {};
  table[0][0] = 0x0102;
  table[0][13] = 0x0304;
  table[1][0] = 0x8000;
  table[31][13] = 0xFFEE;
  const Payload p = EncodeSetAlmanac(table);
  ASSERT_EQ(p.size(), 897u);
  EXPECT_EQ(p[0], 130);
  EXPECT_EQ(p[1], 0x01);
  EXPECT_EQ(p[2], 0x02);
  EXPECT_EQ(p[27], 0x03);
  EXPECT_EQ(p[28], 0x04);
  EXPECT_EQ(p[29], 0x80);
  EXPECT_EQ(p[30], 0x00);
  EXPECT_EQ(p[895], 0xFF);
  EXPECT_EQ(p[896], 0xEE);
  int nonZero = 0;
  for (uint8_t b : p) nonZero += b != 0;
  EXPECT_EQ(nonZero, 8);  // the identifier and the seven non-zero bytes set above
}

TEST(SetEphemerisTest, FortyFiveWords) {
  uint16_t words[kEphemerisWords] = {};
  words[0] = 7;
  words[1] = 0x1234;
  words[44] = 0xABCD;
  // Word w sits at bytes 1+2w and 2+2w, so word 0 = 7 reads as 0, 7 and word 44 ends at byte 90.
  const Payload p = EncodeSetEphemeris(words);
  ASSERT_EQ(p.size(), 91u);
  EXPECT_EQ(Payload(p.begin(), p.begin() + 5), (Payload{149, 0, 7, 0x12, 0x34}));
  EXPECT_EQ(p[89], 0xAB);
  EXPECT_EQ(p[90], 0xCD);
}

// ---------------------------------------------------------------- 133, 134, 145

TEST(DgpsSourceTest, AutoScanSendsZeros) {
  // Layout: identifier, source, 4-byte frequency, then the bit-rate text parsed to one byte. The
  // first flag zeroes the frequency and the second zeroes the rate. Worked values: 300000 =
  // 0x000493E0 and 325000 = 0x0004F588.
  struct Case {
    DgpsSource value;
    Payload expected;
  } cases[] = {
      {DgpsSource{}, {133, 2, 0, 0, 0, 0, 0}},
      {DgpsSource{3, false, false, 300000, "200"}, {133, 3, 0x00, 0x04, 0x93, 0xE0, 200}},
      {DgpsSource{3, true, false, 283500, "50"}, {133, 3, 0, 0, 0, 0, 50}},
      {DgpsSource{3, false, true, 325000, "100"}, {133, 3, 0x00, 0x04, 0xF5, 0x88, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeDgpsSource(c.value), c.expected);
}

// Baud is parsed into 4 bytes (38400 = 0x00009600), followed by data bits, stop bits, parity (NONE
// 0, ODD 1, EVEN 2) and a zero byte. Unparsable "abc" gives baud 0, and lowercase "none" also
// gives parity 0.
TEST(SerialPortTest, TextsToWireValues) {
  struct Case {
    SerialPortTexts texts;
    Payload main;
  } cases[] = {
      {{"38400", "8", "1", "EVEN"}, {134, 0, 0, 0x96, 0x00, 8, 1, 2, 0}},
      {{"4800", "7", "0", "ODD"}, {134, 0, 0, 0x12, 0xC0, 7, 0, 1, 0}},
      {{"57600", "8", "1", "NONE"}, {134, 0, 0, 0xE1, 0x00, 8, 1, 0, 0}},
      {{"abc", "8", "1", "none"}, {134, 0, 0, 0, 0, 8, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeSetSerialPort(SerialPortFromTexts(c.texts)), c.main) << c.texts.baud;
  }
}

TEST(SerialPortTest, DgpsPortUsesItsOwnIdentifier) {
  EXPECT_EQ(EncodeSetDgpsPort(SerialPortFromTexts({"9600", "8", "1", "NONE"})),
            (Payload{145, 0, 0, 0x25, 0x80, 8, 1, 0, 0}));
  // Default SerialPortParameters give 8 data bits, 1 stop bit and parity 0.
  SerialPortParameters link;
  link.baud = 57600;
  EXPECT_EQ(EncodeSetSerialPort(link), (Payload{134, 0, 0, 0xE1, 0x00, 8, 1, 0, 0}));
}

// ---------------------------------------------------------------- 136 to 143

TEST(NavigationModeTest, Layouts) {
  // The fixed altitude goes out as a signed 16-bit value: -1000 = 0xFC18 and 10000 = 0x2710.
  // Altitude source -1 is sent as 1.
  NavigationMode changed;
  changed.enable3d = false;
  changed.altitudeConstraint = false;
  changed.degradedMode = 4;
  changed.deadReckoning = false;
  changed.drTimeout = 30;  // not sent while dead reckoning is off
  changed.fixedAltitude = -1000;
  changed.altitudeHoldMode = 1;
  changed.altitudeSource = -1;  // no radio: absolute value
  changed.coastTimeout = 120;
  changed.degradedTimeout = 30;
  changed.trackSmoothing = true;
  NavigationMode high;
  high.fixedAltitude = 10000;
  high.altitudeHoldMode = 2;
  high.altitudeSource = 2;
  struct Case {
    NavigationMode value;
    Payload expected;
  } cases[] = {
      {NavigationMode{}, {136, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 60, 30, 0}},
      {changed, {136, 0, 0, 4, 1, 0, 0xFC, 0x18, 1, 1, 120, 30, 0, 1}},
      {high, {136, 1, 1, 1, 1, 1, 0x27, 0x10, 2, 2, 0, 60, 30, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeNavigationMode(c.value), c.expected);
}

TEST(SmallCommandTest, DopDgpsPowerStatic) {
  // The fourth DopMask field is sent before the second and third; the defaults are 4, 10, 10, 10.
  EXPECT_EQ(EncodeDopMask(DopMask{0, 5, 6, 7}), (Payload{137, 0, 7, 5, 6}));
  EXPECT_EQ(EncodeDopMask(DopMask{}), (Payload{137, 4, 10, 10, 10}));
  EXPECT_EQ(EncodeDgpsMode(DgpsMode{3, 255}), (Payload{138, 3, 255}));
  EXPECT_EQ(EncodeDgpsMode(DgpsMode{}), (Payload{138, 0, 30}));
  EXPECT_EQ(EncodePowerMask(PowerMask{20, 50}), (Payload{140, 20, 50}));
  EXPECT_EQ(EncodeStaticNavigation(StaticNavigation{1}), (Payload{143, 1}));
  EXPECT_EQ(EncodeStaticNavigation(StaticNavigation{}), (Payload{143, 0}));
}

// ElevationTenths multiplies by ten and truncates toward zero, so -0.15 gives -1. It clamps to
// int16 and sends NaN as 0. 0.7f is stored slightly below 0.7 yet must still give 7.
TEST(ElevationMaskTest, DegreesToTruncatedTenths) {
  struct Case {
    float degrees;
    int16_t tenths;
  } cases[] = {
      {5.0f, 50},
      {7.5f, 75},
      {-20.0f, -200},
      {90.0f, 900},
      {0.7f, 7},
      {0.3f, 3},
      {-0.15f, -1},
      {0.0f, 0},
      {1e9f, 32767},
      {-1e9f, -32768},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), 32767},
  };
  for (const Case& c : cases) EXPECT_EQ(ElevationTenths(c.degrees), c.tenths) << c.degrees;
}

TEST(ElevationMaskTest, Layout) {
  // The defaults are 5.0 and 7.5 degrees, giving 50 and 75; -200 encodes as 0xFF38 and 900 as
  // 0x0384.
  EXPECT_EQ(EncodeElevationMask(ElevationMask{}), (Payload{139, 0, 50, 0, 75}));
  EXPECT_EQ(EncodeElevationMask(ElevationMask{-20.0f, 90.0f}),
            (Payload{139, 0xFF, 0x38, 0x03, 0x84}));
}

// ---------------------------------------------------------------- 150

TEST(OperatingModeTest, ModesAndNoSelection) {
  // Modes 1 and 2 send 0x1E51 and 0x1E52 and mode 0 sends zero, followed by a count byte and a
  // 2-byte period (60000 = 0xEA60). Modes outside 0 to 2 produce an empty payload.
  struct Case {
    OperatingMode value;
    Payload expected;
  } cases[] = {
      {OperatingMode{1, 30, 12}, {150, 0x1E, 0x51, 0, 12, 0, 30}},
      {OperatingMode{}, {150, 0, 0, 0, 6, 0, 30}},
      {OperatingMode{2, 60000, 32}, {150, 0x1E, 0x52, 0, 32, 0xEA, 0x60}},
      {OperatingMode{3, 30, 6}, {}},
      {OperatingMode{-1, 30, 6}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeOperatingMode(c.value), c.expected) << c.value.operatingMode;
  }
}

// ---------------------------------------------------------------- 151, 167

LowPower Doze(int mode, const char* rate, const char* onTime) {
  LowPower value;
  value.powerMode = mode;
  value.updateRate = rate;
  value.onTime = onTime;
  return value;
}

// Layout: identifier, 2-byte mode, a 2-byte value, then the 4-byte on time. Mode 1 sends
// onTime/updateRate (900/3 = 300 = 0x012C), mode 0 sends 1000 and mode 2 sends 10.
TEST(LowPowerTest, LayoutPerMode) {
  struct Case {
    LowPower value;
    Payload expected;
  } cases[] = {
      {Doze(0, "1", "200"), {151, 0, 0, 0x03, 0xE8, 0, 0, 0, 200}},
      {Doze(1, "1", "200"), {151, 0, 0, 0, 200, 0, 0, 0, 200}},
      {Doze(1, "10", "50"), {151, 0, 0, 0, 5, 0, 0, 0, 50}},
      {Doze(1, "3", "900"), {151, 0, 0, 1, 44, 0, 0, 3, 0x84}},
      {Doze(2, "1", "900"), {151, 0, 1, 0, 10, 0, 0, 3, 0x84}},
      // A zero update rate in unrestricted mode must not divide by zero.
      {Doze(1, "0", "200"), {151, 0, 0, 0, 0, 0, 0, 0, 200}},
      {Doze(1, "fast", "200"), {151, 0, 0, 0, 0, 0, 0, 0, 200}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeLowPower(c.value), c.expected)
        << c.value.powerMode << " " << c.value.updateRate << " " << c.value.onTime;
  }
}

TEST(LowPowerTest, DutyCycleCheckDependsOnGeneration) {
  struct Case {
    LowPower value;
    int generation;
    bool acceptable;
  } cases[] = {
      {Doze(1, "1", "200"), 1, true},  {Doze(1, "10", "50"), 1, false},
      {Doze(1, "10", "50"), 0, false}, {Doze(1, "10", "50"), -1, false},
      {Doze(1, "10", "50"), 2, true},  {Doze(1, "10", "100"), 1, true},
      {Doze(1, "1", "500"), 1, true},  {Doze(1, "1", "501"), 1, false},
      {Doze(1, "1", "900"), 2, true},  {Doze(1, "1", "40000"), 1, false},
      {Doze(0, "10", "50"), 1, true},  {Doze(2, "10", "50"), 1, true},
      {Doze(1, "0", "200"), 1, false}, {Doze(1, "0", "200"), 2, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DozeCycleAcceptable(c.value, c.generation), c.acceptable)
        << c.value.updateRate << " " << c.value.onTime << " gen " << c.generation;
  }
  EXPECT_STREQ(kDozeCycleNotAcceptable,
               "DozeCycle parameters are not acceptable:\nDuty cycle (10*OnTime/UpdateRate) is "
               "not within range 1 - 50%");
}

TEST(LowPowerTest, LongUpdateRatesEndAutoDetection) {
  // In mode 1 an update rate of 5 or more ends auto detection while 4 does not; mode 0 with rate
  // 10 ends it too, and an unparsable rate does not.
  EXPECT_FALSE(DozeCycleEndsAutoDetection(Doze(1, "4", "200")));
  EXPECT_TRUE(DozeCycleEndsAutoDetection(Doze(1, "5", "200")));
  EXPECT_TRUE(DozeCycleEndsAutoDetection(Doze(0, "10", "200")));
  EXPECT_FALSE(DozeCycleEndsAutoDetection(Doze(1, "x", "200")));
}

TEST(LowPowerTest, AcquisitionParametersOnlyForGenerationTwo) {
  const LowPower value = Doze(1, "2", "300");
  const Payload acq = {167, 0, 0, 0x75, 0x30, 0, 1, 0xD4, 0xC0, 0, 0, 0, 0,
                       0,   0, 0, 0,    0,    0, 0, 0,    0,    0, 0, 0};
  EXPECT_EQ(EncodeLpAcqParams(value), acq);
  // Only generation 2 adds the 167 payload after the 151 one; 300/2 = 150 fills the value and 300
  // = 0x012C the on time.
  const std::vector<Payload> two = EncodeDozeCycle(value, 2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0], (Payload{151, 0, 0, 0, 150, 0, 0, 1, 0x2C}));
  EXPECT_EQ(two[1], acq);
  for (int generation : {-1, 0, 1}) {
    const std::vector<Payload> one = EncodeDozeCycle(value, generation);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0][0], 151);
  }
}

// ---------------------------------------------------------------- 165 / 182

class UartConfigurationTest : public ::testing::Test {
 protected:
  UartConfigurationTest() {
    // Row fields: set flag, protocol name, then baud, data, stop and parity texts; row 2 starts
    // unset.
    config.rows[0] = {true, "Velk Binary", "19200", "8", "1", "NONE"};
    config.rows[1] = {true, "NMEA", "4800", "8", "1", "NONE"};
    config.rows[2] = {false, "User 2", "57600", "7", "0", "ODD"};
    config.rows[3] = {true, "No I/O", "9600", "8", "1", "EVEN"};
  }
  UartConfiguration config;
  // Each UART takes 12 bytes: index, protocol code twice, 4-byte baud (19200 = 0x4B00), data,
  // stop, parity and three zeros. An unset row sends index 255 with code 5 and no settings, and a
  // "No I/O" row keeps its index but sends no settings.
  const Payload blocks_ = {0,   0, 0, 0, 0, 0x4B, 0x00, 8, 1, 0, 0, 0,  //
                           1,   1, 1, 0, 0, 0x12, 0xC0, 8, 1, 0, 0, 0,  //
                           255, 5, 5, 0, 0, 0,    0,    0, 0, 0, 0, 0,  //
                           3,   5, 5, 0, 0, 0,    0,    0, 0, 0, 0, 0};
};

TEST_F(UartConfigurationTest, GenerationSelectsIdentifier) {
  for (int generation : {-1, 0, 1, 2}) {
    Payload expected = blocks_;
    // Generation 2 uses identifier 165 and every other generation uses 182; the blocks themselves
    // do not change.
    expected.insert(expected.begin(), generation == 2 ? 165 : 182);
    EXPECT_EQ(EncodeUartConfiguration(config, generation), expected) << generation;
  }
}

TEST_F(UartConfigurationTest, SetUserProtocolSendsItsLineSettings) {
  config.rows[2].set = true;
  const Payload p = EncodeUartConfiguration(config, 2);
  ASSERT_EQ(p.size(), 49u);
  // The third block begins at byte 1 + 2*12 = 25; "User 2" is code 6, 57600 = 0xE100 and ODD is 1.
  EXPECT_EQ(Payload(p.begin() + 25, p.begin() + 37),
            (Payload{2, 6, 6, 0, 0, 0xE1, 0x00, 7, 0, 1, 0, 0}));
}

TEST_F(UartConfigurationTest, LinkBaudFollowsSelectedRow) {
  // The unset row and the "No I/O" row both report baud 0, as do indexes outside 0 to 3.
  const uint32_t expected[] = {19200, 4800, 0, 0};
  for (int uart = 0; uart < kUartCount; ++uart) {
    config.linkUart = uart;
    EXPECT_EQ(UartLinkBaud(config), expected[uart]) << uart;
  }
  config.linkUart = 4;
  EXPECT_EQ(UartLinkBaud(config), 0u);
  config.linkUart = -1;
  EXPECT_EQ(UartLinkBaud(config), 0u);
}

TEST(UartProtocolCodeTest, NamesAndFallback) {
  struct Case {
    const char* text;
    uint8_t code;
  } cases[] = {{"Velk Binary", 0}, {"NMEA", 1},   {"ASCII", 2},  {"RTCM-DGPS", 3},
               {"User 1", 4},      {"User 2", 6}, {"User 3", 7}, {"User 4", 8},
               {"No I/O", 5},      {"", 5},       {"nmea", 5},   {"User 5", 5}};
  for (const Case& c : cases) EXPECT_EQ(UartProtocolCode(c.text), c.code) << c.text;
}

// ---------------------------------------------------------------- 166

TEST(MessageRateTest, LayoutAndListIdentifiers) {
  // Default: identifier, mode 0, message 2, rate 1, then four zero bytes.
  EXPECT_EQ(EncodeMessageRate(MessageRate{}), (Payload{166, 0, 2, 1, 0, 0, 0, 0}));
  EXPECT_EQ(EncodeMessageRate(MessageRate{true, 28, 30}), (Payload{166, 1, 28, 30, 0, 0, 0, 0}));
  struct Case {
    int index;
    uint8_t id;
  } cases[] = {{-1, 2}, {0, 2}, {1, 4}, {2, 5}, {6, 13}, {7, 17}, {8, 27}, {12, 31}, {13, 2}};
  for (const Case& c : cases) EXPECT_EQ(MessageRateIdAt(c.index), c.id) << c.index;
  EXPECT_STREQ(kMessageRateEntryTexts[9], "028  NL Meas Data");
  EXPECT_STREQ(kMessageRateEntryTexts[12], "031  NL Init Data");
}

}  // namespace
