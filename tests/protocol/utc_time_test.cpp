/*
 * Checks that converting a GPS week and time of week, in hundredths of a second, applies the
 * GPS–UTC leap seconds. It also checks the day count from the GPS epoch and the two text forms.
 * Iso8601Text shows an inserted second as :60, while XmlDateTimeText holds at 23:59:59.99 through
 * it.
 */
#include "protocol/utc_time.h"

#include <gtest/gtest.h>

#include "protocol/gps_time.h"

namespace {

struct UtcCase {
  uint16_t week;
  uint32_t tow;
  const char* utc;
};

TEST(UtcTime, GpsWeekAndTimeOfWeekGiveUtcWithLeapSeconds) {
  // tow is in hundredths: a week is 604800 s, or 60480000.
  const UtcCase cases[] = {
      {0, 0, "1980-01-06T00:00:00.00Z"},            // the epoch, no leap second yet
      {0, 60480000, "1980-01-13T00:00:00.00Z"},     // a full week carries over
      {1024, 0, "1999-08-21T23:59:47.00Z"},         // 13 s
      {1410, 34567890, "2007-01-18T00:01:04.90Z"},  // 14 s
      {1930, 1600, "2016-12-31T23:59:59.00Z"},      // last second with 17 s
      {1930, 1700, "2016-12-31T23:59:60.00Z"},      // the inserted second
      {1930, 1750, "2016-12-31T23:59:60.50Z"},
      {1930, 1800, "2017-01-01T00:00:00.00Z"},  // 18 s from here on
      {2086, 0, "2019-12-28T23:59:42.00Z"},
      {2400, 59, "2026-01-03T23:59:42.59Z"},
  };
  for (const UtcCase& c : cases) {
    EXPECT_EQ(Iso8601Text(UtcTimeOfGps(c.week, c.tow)), c.utc) << c.week << " " << c.tow;
  }
}

TEST(UtcTime, XmlDatesHoldAtTheEndOfTheMinuteDuringALeapSecond) {
  const UtcCase cases[] = {
      {1930, 1650, "2016-12-31T23:59:59.50Z"},     {1930, 1700, "2016-12-31T23:59:59.99Z"},
      {1930, 1799, "2016-12-31T23:59:59.99Z"},     {1930, 1800, "2017-01-01T00:00:00.00Z"},
      {1410, 34567890, "2007-01-18T00:01:04.90Z"},
  };
  for (const UtcCase& c : cases) {
    // Every instant inside the inserted second prints as .99, and the next second starts the new
    // day.
    EXPECT_EQ(XmlDateTimeText(UtcTimeOfGps(c.week, c.tow)), c.utc) << c.week << " " << c.tow;
  }
}

TEST(UtcTime, LeapSecondsGrowAtTheStartOfTheirUtcDay) {
  // GPS seconds of 1981-07-01 00:00:00 UTC is its day count plus the new offset.
  const int64_t july1981 = DaysSinceGpsEpoch(1981, 7, 1) * 86400;
  // At exactly july1981 the count is still 0 and becomes 1 one GPS second later, so boundaries are
  // compared in GPS seconds.
  EXPECT_EQ(GpsUtcLeapSecondsAtGps(-1), 0);
  EXPECT_EQ(GpsUtcLeapSecondsAtGps(july1981), 0);
  EXPECT_EQ(GpsUtcLeapSecondsAtGps(july1981 + 1), 1);
  const int64_t jan2017 = DaysSinceGpsEpoch(2017, 1, 1) * 86400;
  EXPECT_EQ(GpsUtcLeapSecondsAtGps(jan2017 + 17), 17);
  EXPECT_EQ(GpsUtcLeapSecondsAtGps(jan2017 + 18), 18);
  // Far beyond the last change, the count stays at the last value, 18.
  EXPECT_EQ(GpsUtcLeapSecondsAtGps(jan2017 * 2), 18);
}

TEST(UtcTime, DaysSinceGpsEpochCountsLeapYears) {
  EXPECT_EQ(DaysSinceGpsEpoch(1980, 1, 6), 0);
  EXPECT_EQ(DaysSinceGpsEpoch(1980, 1, 1), -5);
  EXPECT_EQ(DaysSinceGpsEpoch(1981, 1, 6), 366);  // 1980 is a leap year
  // 2000 is divisible by 400 and so has 29 February; 2100 is divisible by 100 but not by 400, so
  // it does not.
  EXPECT_EQ(DaysSinceGpsEpoch(2000, 3, 1) - DaysSinceGpsEpoch(2000, 2, 28), 2);
  EXPECT_EQ(DaysSinceGpsEpoch(2100, 3, 1) - DaysSinceGpsEpoch(2100, 2, 28), 1);
}

}  // namespace
