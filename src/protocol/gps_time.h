// GPS time against UTC. GPS time runs without leap seconds from 6 January 1980 00:00:00
// UTC, so it is ahead of UTC by the leap seconds inserted since then (18 s since
// 1 January 2017). The table of them lives here alone; whatever turns a clock into GPS
// time or back (receiver initialisation, sentences, statistics) goes through these.
#pragma once

#include <cstdint>
#include <ctime>

constexpr int64_t kGpsSecondsPerWeek = 604800;

// Days from 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t year, int month, int day);
void CivilFromDays(int64_t days, int* year, int* month, int* day);
constexpr uint32_t kGpsWeekHundredths = 60480000;

struct GpsWeekTime {
  uint16_t week;
  uint32_t tow;  // hundredths of a second
};

// GPS - UTC in seconds at a UTC instant given as POSIX seconds (seconds since 1970
// without leap seconds). 0 before the first leap second of July 1981.
int GpsUtcLeapSeconds(int64_t utcPosixSeconds);

// The same offset at a GPS instant given as seconds since the GPS epoch.
int GpsUtcLeapSecondsAtGps(int64_t gpsSeconds);

// POSIX seconds of a UTC calendar time (tm_year from 1900, tm_mon 0..11). A second
// field of 60 (an inserted leap second) counts as the first second of the next minute.
int64_t PosixSecondsFromUtc(const std::tm& utc);

// Seconds since the GPS epoch of a UTC instant, and back. An inserted leap second
// (23:59:60) has a GPS second of its own; going back, it reads as the following
// 00:00:00 since POSIX seconds cannot name it.
int64_t GpsSecondsFromUtc(const std::tm& utc);
int64_t GpsSecondsFromPosix(int64_t utcPosixSeconds);
int64_t PosixSecondsFromGps(int64_t gpsSeconds);

// GPS week (full count, not folded to 10 bits; 0 for instants before the epoch) and
// time of week of a UTC calendar time. A two-digit year below 80 (tm_year < 80) counts
// as 20xx.
GpsWeekTime GpsTimeFromUtc(const std::tm& utc);

// The UTC calendar time of a GPS week and time of week (hundredths dropped).
std::tm UtcFromGpsTime(const GpsWeekTime& gps);
