// Measured navigation records along a small loop, for track and NMEA tests: ECEF
// positions computed here from latitude and longitude, independently of the program's
// own conversion back.
#pragma once

#include <cmath>
#include <vector>

#include "protocol/message_record.h"

inline std::vector<MessageRecord> NavigationLoop(double latitude, double longitude, int count) {
  constexpr double kA = 6378137.0;
  constexpr double kE2 = 0.0066943799901413165;
  constexpr double kRadians = 3.14159265358979323846 / 180.0;
  std::vector<MessageRecord> records;
  for (int i = 0; i < count; ++i) {
    const double angle = 2 * 3.14159265358979323846 * i / count;
    const double phi = (latitude + 0.01 * std::sin(angle)) * kRadians;
    const double lambda = (longitude + 0.013 * std::cos(angle)) * kRadians;
    const double h = 300.0 + i;
    // Prime vertical radius of curvature at phi for the ellipsoid given by kA and kE2, used in the
    // standard geodetic-to-ECEF formulas below; each coordinate is rounded to whole units of kA.
    const double n = kA / std::sqrt(1 - kE2 * std::sin(phi) * std::sin(phi));
    MessageRecord r;
    r.type = 2;
    NavigationSection& s = r.navigation;
    s.id = 2;
    s.x = static_cast<int32_t>(std::lround((n + h) * std::cos(phi) * std::cos(lambda)));
    s.y = static_cast<int32_t>(std::lround((n + h) * std::cos(phi) * std::sin(lambda)));
    s.z = static_cast<int32_t>(std::lround((n * (1 - kE2) + h) * std::sin(phi)));
    // The velocities, flags and DOP cycle with i so that neighbouring records differ, e.g. i = 0
    // gives vx -24, vy 40 and the 0x84 mode.
    s.vx = static_cast<int16_t>(8 * (i % 7) - 24);
    s.vy = static_cast<int16_t>(40 - 8 * (i % 5));
    s.vz = 16;
    s.Mode1 = i % 3 == 0 ? 0x84 : 0x04;
    s.Mode2 = 0x02;
    s.hdop = static_cast<uint8_t>(5 + i % 4);
    s.week = 1410;
    s.tow = 34500000u + 100u * static_cast<uint32_t>(i);
    s.satellitesInFix = 5;
    for (int k = 0; k < 5; ++k) s.satellites[k] = static_cast<uint8_t>(3 + 4 * k);
    records.push_back(r);
  }
  return records;
}
