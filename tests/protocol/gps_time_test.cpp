#include "protocol/gps_time.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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

std::string Text(const std::tm& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

// Week and time of week worked out from the calendar and the published GPS - UTC
// offsets, not from this code.
struct Case {
  std::tm utc;
  uint16_t week;
  uint32_t tow;
  int leap;
};
const Case kCases[] = {
    {Utc(1980, 1, 6, 0, 0, 0), 0, 0, 0},
    {Utc(1980, 1, 12, 23, 59, 59), 0, 60479900, 0},
    {Utc(1980, 1, 13, 0, 0, 0), 1, 0, 0},
    {Utc(1981, 6, 30, 23, 59, 59), 77, 25919900, 0},
    {Utc(1981, 7, 1, 0, 0, 0), 77, 25920100, 1},
    {Utc(1999, 8, 22, 0, 0, 0), 1024, 1300, 13},
    {Utc(2000, 1, 1, 0, 0, 0), 1042, 51841300, 13},
    {Utc(2005, 1, 2, 3, 4, 5), 1304, 1105800, 13},
    {Utc(2016, 12, 31, 23, 59, 59), 1930, 1600, 17},
    {Utc(2017, 1, 1, 0, 0, 0), 1930, 1800, 18},
    {Utc(2023, 11, 14, 22, 13, 20), 2288, 25281800, 18},
    // The last 18 s of a UTC week already belong to the next GPS week.
    {Utc(2026, 12, 12, 23, 59, 41), 2448, 60479900, 18},
    {Utc(2026, 12, 12, 23, 59, 42), 2449, 0, 18},
};

TEST(GpsTime, WeekAndTimeOfWeekFromUtcCountLeapSeconds) {
  for (const Case& c : kCases) {
    const GpsWeekTime t = GpsTimeFromUtc(c.utc);
    EXPECT_EQ(t.week, c.week) << Text(c.utc);
    EXPECT_EQ(t.tow, c.tow) << Text(c.utc);
    EXPECT_EQ(GpsUtcLeapSeconds(PosixSecondsFromUtc(c.utc)), c.leap) << Text(c.utc);
  }
}

TEST(GpsTime, UtcFromWeekAndTimeOfWeekIsTheInverse) {
  for (const Case& c : kCases) {
    const std::tm back = UtcFromGpsTime({c.week, c.tow});
    EXPECT_EQ(Text(back), Text(c.utc));
    EXPECT_EQ(PosixSecondsFromUtc(back), PosixSecondsFromUtc(c.utc));
  }
  // 2017-01-01 was a Sunday, the 1st day of its year.
  const std::tm sunday = UtcFromGpsTime({1930, 1800});
  EXPECT_EQ(sunday.tm_wday, 0);
  EXPECT_EQ(sunday.tm_yday, 0);
}

TEST(GpsTime, InsertedLeapSecondHasAGpsSecondOfItsOwn) {
  const int64_t before = GpsSecondsFromUtc(Utc(2016, 12, 31, 23, 59, 59));
  const int64_t inserted = GpsSecondsFromUtc(Utc(2016, 12, 31, 23, 59, 60));
  const int64_t after = GpsSecondsFromUtc(Utc(2017, 1, 1, 0, 0, 0));
  EXPECT_EQ(inserted, before + 1);
  EXPECT_EQ(after, before + 2);
  EXPECT_EQ(GpsUtcLeapSecondsAtGps(inserted), 17);
  EXPECT_EQ(GpsUtcLeapSecondsAtGps(after), 18);
  // POSIX seconds cannot name 23:59:60: it reads as the next midnight.
  EXPECT_EQ(PosixSecondsFromGps(inserted), PosixSecondsFromGps(after));
  EXPECT_EQ(PosixSecondsFromGps(before) + 1, PosixSecondsFromGps(after));
}

TEST(GpsTime, EveryLeapSecondSinceTheEpochAndRoundTrips) {
  // The UTC dates from which GPS - UTC grew by one, as published since 1980.
  const int dates[][2] = {{1981, 7}, {1982, 7}, {1983, 7}, {1985, 7}, {1988, 1}, {1990, 1},
                          {1991, 1}, {1992, 7}, {1993, 7}, {1994, 7}, {1996, 1}, {1997, 7},
                          {1999, 1}, {2006, 1}, {2009, 1}, {2012, 7}, {2015, 7}, {2017, 1}};
  int expected = 0;
  for (const auto& d : dates) {
    const int64_t midnight = PosixSecondsFromUtc(Utc(d[0], d[1], 1, 0, 0, 0));
    EXPECT_EQ(GpsUtcLeapSeconds(midnight - 1), expected) << d[0] << "-" << d[1];
    ++expected;
    EXPECT_EQ(GpsUtcLeapSeconds(midnight), expected) << d[0] << "-" << d[1];
    // Around each step every second maps to GPS time and back unchanged.
    for (int64_t s = midnight - 3; s <= midnight + 3; ++s)
      EXPECT_EQ(PosixSecondsFromGps(GpsSecondsFromPosix(s)), s) << s;
  }
  EXPECT_EQ(GpsUtcLeapSeconds(PosixSecondsFromUtc(Utc(2030, 1, 1, 0, 0, 0))), 18);
}

TEST(GpsTime, TwoDigitYearBelowEightyMeansTwentyFirstCentury) {
  std::tm t = Utc(2005, 1, 2, 3, 4, 5);
  t.tm_year = 5;  // 1905 as a raw value: read as 2005
  const GpsWeekTime g = GpsTimeFromUtc(t);
  EXPECT_EQ(g.week, 1304);
  EXPECT_EQ(g.tow, 1105800u);
}

}  // namespace
