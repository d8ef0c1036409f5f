/*
 * Converts between geodetic degrees and Earth-centred Cartesian metres on the WGS-84 ellipsoid,
 * and turns local east, north and up metres into an Earth-centred offset. Angles become radians on
 * entry and degrees again on exit. The functions share nothing but the ellipsoid constants.
 */
#include "sim_geodesy.h"

#include <cmath>

namespace {

// These are the WGS-84 semi-major axis in metres and its flattening. kE2 is the first eccentricity
// squared, f(2 − f).
constexpr double kA = 6378137.0;
constexpr double kF = 1 / 298.257223563;
constexpr double kE2 = kF * (2 - kF);
constexpr double kDeg = 3.14159265358979323846 / 180;

}  // namespace

Ecef GeodeticToEcef(const Geodetic& g) {
  const double lat = g.lat * kDeg;
  const double lon = g.lon * kDeg;
  // n is the prime vertical radius of curvature at this latitude.
  const double n = kA / std::sqrt(1 - kE2 * std::sin(lat) * std::sin(lat));
  Ecef e;
  e.x = (n + g.height) * std::cos(lat) * std::cos(lon);
  e.y = (n + g.height) * std::cos(lat) * std::sin(lon);
  e.z = (n * (1 - kE2) + g.height) * std::sin(lat);
  return e;
}

Geodetic EcefToGeodetic(const Ecef& e) {
  const double p = std::hypot(e.x, e.y);
  Geodetic g;
  g.lon = std::atan2(e.y, e.x) / kDeg;
  double lat = std::atan2(e.z, p * (1 - kE2));
  double height = 0;
  // Converges to well below a millimetre in a handful of rounds away from the poles.
  for (int i = 0; i < 8; ++i) {
    const double n = kA / std::sqrt(1 - kE2 * std::sin(lat) * std::sin(lat));
    height = p / std::cos(lat) - n;
    lat = std::atan2(e.z, p * (1 - kE2 * n / (n + height)));
  }
  g.lat = lat / kDeg;
  g.height = height;
  return g;
}

Ecef EnuToEcefOffset(const Geodetic& origin, double east, double north, double up) {
  const double lat = origin.lat * kDeg;
  const double lon = origin.lon * kDeg;
  const double sl = std::sin(lat), cl = std::cos(lat);
  const double so = std::sin(lon), co = std::cos(lon);
  Ecef d;
  d.x = -so * east - sl * co * north + cl * co * up;
  d.y = co * east - sl * so * north + cl * so * up;
  d.z = cl * north + sl * up;
  return d;
}
