/*
 * Turns a decoded navigation section into a NavigationFix with UTC time, degrees, metres and
 * metres per second. The ECEF position becomes geodetic, and the ECEF velocity is rotated into
 * north, east and down to give speed, heading and climb. The fix kind comes from
 * NavigationFixKind, which reads Mode1 differently for generation 2.
 */
#include "protocol/navigation_fix.h"

#include <cmath>

#include "protocol/geodesy.h"

FixKind NavigationFixKind(uint8_t Mode1, int generation) {
  // Bit 0x40 overrides every other bit of Mode1, so it gives no fix for either generation.
  if (Mode1 & 0x40) return FixKind::kNone;
  if (generation == 2) {
    switch (Mode1 & 0x07) {
      case 0:
        return FixKind::kNone;
      case 4:
      case 6:
        return FixKind::k3D;
      case 7:
        return FixKind::kDeadReckoning;
      default:
        return FixKind::k2D;  // 1 to 3 satellites, least-squares 2D
    }
  }
  // The mask 0x37 drops bits 0x08, 0x40 and 0x80, so bit 0x08 never changes the result. For
  // example, Mode1 0x0C reduces to 4 and gives a 3D fix.
  const int value = Mode1 & 0x37;
  switch (value) {
    case 0:
      return FixKind::kNone;
    case 4:
    case 6:
      return FixKind::k3D;
    case 5:
      return FixKind::k2D;
    case 7:
      return FixKind::kDeadReckoning;
    default:
      // Values 1 to 3 give 2D, and any value with bit 0x10 or 0x20 set gives 3D. For example, 0x12
      // is 18, which gives 3D.
      return value >= 4 ? FixKind::k3D : FixKind::k2D;  // "%d SV"
  }
}

NavigationFix NavigationFixFrom(const NavigationSection& s, int generation) {
  NavigationFix fix{};
  fix.utc = UtcTimeOfGps(s.week, s.tow);
  const GeodeticPosition position = EcefToGeodetic(s.x, s.y, s.z);
  fix.latitude = position.latitude * kDegreesPerRadian;
  fix.longitude = position.longitude * kDegreesPerRadian;
  fix.height = position.height;

  const NedMatrix ned = NedRotation(position.latitude, position.longitude);
  // Each raw velocity count is 1/8 m/s, so a vx of 80 becomes 10 m/s.
  const double v[3] = {s.vx * 0.125, s.vy * 0.125, s.vz * 0.125};
  double north = 0, east = 0, down = 0;
  for (int i = 0; i < 3; ++i) {
    north += ned[0][i] * v[i];
    east += ned[1][i] * v[i];
    down += ned[2][i] * v[i];
  }
  fix.speed = std::hypot(north, east);
  // atan2 returns -180 to 180. A due-west velocity gives -90, which is wrapped to 270. The second
  // check catches a tiny negative angle that rounds to exactly 360 after the addition.
  fix.heading = std::atan2(east, north) * kDegreesPerRadian;
  if (fix.heading < 0) fix.heading += 360.0;
  if (fix.heading >= 360.0) fix.heading -= 360.0;
  fix.climb = -down;
  fix.hdop = s.hdop * 0.2;

  fix.kind = NavigationFixKind(s.Mode1, generation);
  // The DGPS bit counts only when a fix exists.
  fix.differential = (s.Mode1 & 0x80) != 0 && fix.kind != FixKind::kNone;
  fix.satellitesInFix = s.satellitesInFix;
  // The list is capped at kFixSatellites, and zero entries are skipped, so satelliteCount can be
  // smaller than satellitesInFix.
  const int listed = s.satellitesInFix < kFixSatellites ? s.satellitesInFix : kFixSatellites;
  for (int i = 0; i < listed; ++i) {
    if (s.satellites[i] != 0) fix.satellites[fix.satelliteCount++] = s.satellites[i];
  }
  fix.Mode1 = s.Mode1;
  fix.Mode2 = s.Mode2;
  return fix;
}
