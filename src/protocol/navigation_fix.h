// One navigation solution in the units other programs expect: UTC time, degrees,
// metres, metres per second.
#pragma once

#include <cstdint>

#include "protocol/message_record.h"
#include "protocol/utc_time.h"

enum class FixKind { kNone, k2D, k3D, kDeadReckoning };

// The kind of fix `Mode1` reports; a DOP mask exceeded means no fix. The fix-type bits
// are read as the navigation view reads them for the generation, except that the
// DozeCycle bit never changes the kind of fix.
FixKind NavigationFixKind(uint8_t Mode1, int generation);

struct NavigationFix {
  UtcDateTime utc;
  double latitude;   // degrees, north positive
  double longitude;  // degrees, east positive
  double height;     // metres above the WGS-84 ellipsoid
  double speed;      // horizontal, m/s
  double heading;    // degrees clockwise from true north, 0 <= heading < 360
  double climb;      // m/s, up positive
  double hdop;
  FixKind kind;
  bool differential;                   // DGPS corrections used
  int satellitesInFix;                 // as sent
  int satelliteCount;                  // entries of `satellites`
  uint8_t satellites[kFixSatellites];  // the non-zero numbers of the used list
  uint8_t Mode1, Mode2;
};

NavigationFix NavigationFixFrom(const NavigationSection& section, int generation);
