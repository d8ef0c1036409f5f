// Records for the tests of the views that draw the receiver's channels (signal levels,
// sky plot), and the colour comparison their pixel checks use.
#pragma once

#include <QColor>
#include <initializer_list>

#include "protocol/message_record.h"

// A tracker record (id 4) counting all 12 channels, every one still empty.
inline MessageRecord Tracker() {
  MessageRecord record;
  record.type = 4;
  record.tracker.id = 4;
  record.tracker.channelCount = 12;
  return record;
}

// Puts `used` into the navigation record's list of satellites in the fix.
inline void SetFixList(MessageRecord& record, std::initializer_list<int> used) {
  int n = 0;
  for (int satellite : used) record.navigation.satellites[n++] = static_cast<uint8_t>(satellite);
  record.navigation.satellitesInFix = static_cast<uint8_t>(n);
}

// A colour as a grabbed pixel compares, without its alpha.
inline QRgb Rgb(const QColor& c) {
  return c.rgb() & 0xFFFFFF;
}
