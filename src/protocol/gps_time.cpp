#include "protocol/gps_time.h"

#include <array>
#include <iterator>

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// 1980-01-06 00:00:00 UTC in POSIX seconds.
constexpr int64_t kGpsEpochPosix = 3657 * kSecondsPerDay;

// The UTC dates from whose midnight GPS - UTC grew by one second (each one follows an
// inserted 23:59:60 at the end of the day before).
struct LeapDate {
  int year;
  int month;
};
constexpr LeapDate kLeapDates[] = {
    {1981, 7}, {1982, 7}, {1983, 7}, {1985, 7}, {1988, 1}, {1990, 1},
    {1991, 1}, {1992, 7}, {1993, 7}, {1994, 7}, {1996, 1}, {1997, 7},
    {1999, 1}, {2006, 1}, {2009, 1}, {2012, 7}, {2015, 7}, {2017, 1},
};

int64_t LeapPosix(const LeapDate& d) {
  return DaysFromCivil(d.year, d.month, 1) * kSecondsPerDay;
}

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

int64_t DaysFromCivil(int64_t year, int month, int day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yoe = year - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t days, int* year, int* month, int* day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = static_cast<int>(yoe + era * 400 + (*month <= 2));
}

int GpsUtcLeapSeconds(int64_t utcPosixSeconds) {
  int count = 0;
  for (const LeapDate& d : kLeapDates) {
    if (utcPosixSeconds < LeapPosix(d)) break;
    ++count;
  }
  return count;
}

int GpsUtcLeapSecondsAtGps(int64_t gpsSeconds) {
  // The k-th leap second takes effect at GPS second (its UTC midnight - epoch) + k; the
  // inserted second itself, one GPS second before, still carries the old offset. Every
  // record's time comes through here, so the GPS seconds are worked out once.
  static const auto starts = [] {
    std::array<int64_t, std::size(kLeapDates)> gps{};
    for (size_t k = 0; k < gps.size(); ++k)
      gps[k] = LeapPosix(kLeapDates[k]) - kGpsEpochPosix + static_cast<int64_t>(k) + 1;
    return gps;
  }();
  int count = 0;
  for (int64_t start : starts) {
    if (gpsSeconds < start) break;
    ++count;
  }
  return count;
}

int64_t PosixSecondsFromUtc(const std::tm& utc) {
  const int64_t year = 1900 + int64_t{utc.tm_year};
  const int64_t monthIndex = utc.tm_mon;
  // Months outside 0..11 carry into the year, as mktime would.
  const int64_t y = year + FloorDiv(monthIndex, 12);
  const int month = static_cast<int>(monthIndex - FloorDiv(monthIndex, 12) * 12) + 1;
  return DaysFromCivil(y, month, 1) * kSecondsPerDay + (int64_t{utc.tm_mday} - 1) * kSecondsPerDay +
         int64_t{utc.tm_hour} * 3600 + int64_t{utc.tm_min} * 60 + utc.tm_sec;
}

int64_t GpsSecondsFromPosix(int64_t utcPosixSeconds) {
  return utcPosixSeconds - kGpsEpochPosix + GpsUtcLeapSeconds(utcPosixSeconds);
}

int64_t GpsSecondsFromUtc(const std::tm& utc) {
  const int64_t posix = PosixSecondsFromUtc(utc);
  // 23:59:60 has the POSIX number of the next midnight but still the old offset.
  if (utc.tm_sec >= 60) return posix - kGpsEpochPosix + GpsUtcLeapSeconds(posix - 1);
  return GpsSecondsFromPosix(posix);
}

int64_t PosixSecondsFromGps(int64_t gpsSeconds) {
  return gpsSeconds + kGpsEpochPosix - GpsUtcLeapSecondsAtGps(gpsSeconds);
}

GpsWeekTime GpsTimeFromUtc(const std::tm& utc) {
  std::tm full = utc;
  if (full.tm_year < 80) full.tm_year += 100;
  const int64_t seconds = GpsSecondsFromUtc(full);
  GpsWeekTime out{0, 0};
  if (seconds < 0) return out;
  out.week = static_cast<uint16_t>(seconds / kGpsSecondsPerWeek);
  out.tow = static_cast<uint32_t>(seconds % kGpsSecondsPerWeek * 100);
  return out;
}

std::tm UtcFromGpsTime(const GpsWeekTime& gps) {
  const int64_t posix = PosixSecondsFromGps(int64_t{gps.week} * kGpsSecondsPerWeek + gps.tow / 100);
  const int64_t days = FloorDiv(posix, kSecondsPerDay);
  const int64_t rest = posix - days * kSecondsPerDay;
  std::tm out{};
  int year = 0, month = 0, day = 0;
  CivilFromDays(days, &year, &month, &day);
  out.tm_year = year - 1900;
  out.tm_mon = month - 1;
  out.tm_mday = day;
  out.tm_hour = static_cast<int>(rest / 3600);
  out.tm_min = static_cast<int>(rest % 3600 / 60);
  out.tm_sec = static_cast<int>(rest % 60);
  out.tm_wday = static_cast<int>((days % 7 + 11) % 7);  // 1970-01-01 was a Thursday
  out.tm_yday = static_cast<int>(days - DaysFromCivil(year, 1, 1));
  return out;
}
