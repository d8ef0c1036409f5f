#include "protocol/leap_seconds.h"

#include <iterator>

#include "protocol/utc_time.h"

namespace {

// UTC dates whose first second follows an inserted leap second, and GPS minus UTC from
// then on. Extend this table when a new leap second is announced.
struct LeapEntry {
  int year, month;
  int offset;
};
constexpr LeapEntry kLeapTable[] = {
    {1981, 7, 1},  {1982, 7, 2},  {1983, 7, 3},  {1985, 7, 4},  {1988, 1, 5},  {1990, 1, 6},
    {1991, 1, 7},  {1992, 7, 8},  {1993, 7, 9},  {1994, 7, 10}, {1996, 1, 11}, {1997, 7, 12},
    {1999, 1, 13}, {2006, 1, 14}, {2009, 1, 15}, {2012, 7, 16}, {2015, 7, 17}, {2017, 1, 18},
};

}  // namespace

int LeapSecondsAtGps(int64_t gpsSeconds) {
  int offset = 0;
  for (const LeapEntry& entry : kLeapTable) {
    // GPS seconds at which that UTC date begins.
    const int64_t start = DaysSinceGpsEpoch(entry.year, entry.month, 1) * 86400 + entry.offset;
    if (gpsSeconds < start) break;
    offset = entry.offset;
  }
  return offset;
}
