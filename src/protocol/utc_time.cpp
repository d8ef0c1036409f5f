/*
 * Converts a GPS week and hundredths of a second into UTC calendar time. The total is split into
 * whole GPS seconds, the leap-second offset at that second is subtracted, and the day count is
 * turned into a date counted from the GPS epoch.
 */
#include "protocol/utc_time.h"

#include <cstdio>

#include "protocol/gps_time.h"

namespace {

const int64_t kGpsEpochDays = DaysFromCivil(1980, 1, 6);

}  // namespace

int64_t DaysSinceGpsEpoch(int year, int month, int day) {
  return DaysFromCivil(year, month, day) - kGpsEpochDays;
}

UtcDateTime UtcTimeOfGps(uint16_t week, uint32_t towHundredths) {
  const int64_t gpsHundredths = static_cast<int64_t>(week) * 604800 * 100 + towHundredths;
  const int64_t gpsSeconds = gpsHundredths / 100;
  const int offset = GpsUtcLeapSecondsAtGps(gpsSeconds);
  // The inserted second is shown as 23:59:60 of the day before the offset grows.
  const bool inserted = GpsUtcLeapSecondsAtGps(gpsSeconds + 1) > offset;
  // Without the extra second, the last GPS second before the offset grows by one and the first
  // second after it would map to the same UTC second. Taking it off here and adding it back in
  // time.second shows the earlier one as second 60.
  const int64_t utcSeconds = gpsSeconds - offset - (inserted ? 1 : 0);

  UtcDateTime time{};
  const int64_t days = utcSeconds / 86400;
  const int64_t secondOfDay = utcSeconds % 86400;
  CivilFromDays(kGpsEpochDays + days, &time.year, &time.month, &time.day);
  time.hour = static_cast<int>(secondOfDay / 3600);
  time.minute = static_cast<int>(secondOfDay / 60 % 60);
  time.second = static_cast<int>(secondOfDay % 60) + (inserted ? 1 : 0);
  // Leap offsets are whole seconds, so the hundredths come straight from the GPS total.
  time.hundredths = static_cast<int>(gpsHundredths % 100);
  return time;
}

std::string Iso8601Text(const UtcDateTime& t) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%02dZ", t.year, t.month, t.day,
                t.hour, t.minute, t.second, t.hundredths);
  return text;
}

std::string XmlDateTimeText(const UtcDateTime& time) {
  if (time.second < 60) return Iso8601Text(time);
  UtcDateTime clamped = time;
  clamped.second = 59;
  clamped.hundredths = 99;
  return Iso8601Text(clamped);
}
