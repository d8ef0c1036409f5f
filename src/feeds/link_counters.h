// What has come in through a feed's source since it was opened, for the link indicator:
// running totals, read and turned into rates by whoever shows them.
#pragma once

#include <cstdint>

struct LinkCounters {
  uint64_t bytes = 0;           // raw bytes read (serial port, binary replay)
  uint64_t records = 0;         // frames, text lines and generated records taken
  uint64_t checksumErrors = 0;  // frames the receiver dropped for a bad checksum
  // The watchdog found the serial device gone and keeps trying to reopen it.
  bool deviceGone = false;
  // Times the device came back after being gone.
  uint64_t returns = 0;
};
