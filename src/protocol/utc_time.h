// UTC calendar time of a GPS week and time of week.
#pragma once

#include <cstdint>
#include <string>

struct UtcDateTime {
  int year, month, day;  // month and day from 1
  int hour, minute;
  int second;      // 60 during an inserted leap second
  int hundredths;  // 0..99
};

// Days from the GPS epoch (1980-01-06) to the given date of the proleptic Gregorian
// calendar; negative before the epoch.
int64_t DaysSinceGpsEpoch(int year, int month, int day);

// `week` counts full weeks since the GPS epoch (no roll-over), `towHundredths` the
// hundredths of a second into the week; values past the end of a week carry over.
UtcDateTime UtcTimeOfGps(uint16_t week, uint32_t towHundredths);

// "2007-01-14T12:30:05.25Z", always with two decimals; an inserted leap second reads
// "23:59:60.xx" as UTC has it.
std::string Iso8601Text(const UtcDateTime& time);
// The same for XML dates (GPX, KML), which cannot name a leap second: during one the
// time stays at 23:59:59.99, so times never run backwards.
std::string XmlDateTimeText(const UtcDateTime& time);
