#include "protocol/geodesy.h"

#include <cmath>

namespace {

constexpr double kSemiMajorAxis = 6378137.0;
constexpr double kEccentricitySquared = 0.0066943799901413165;
// (1 - e^2) / e^2 as the displays have always used it.
constexpr double kPolarRatio = 148.3790315865966;
constexpr double kHalfPi = 1.5707963267948966;
constexpr int kMaxNewtonSteps = 60;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180;

}  // namespace

GeodeticPosition EcefToGeodetic(double x, double y, double z) {
  const double a2 = kSemiMajorAxis * kSemiMajorAxis;
  const double e2 = kEccentricitySquared;
  const double e4 = e2 * e2;
  const double c = z * z / a2;
  const double d = c * (1.0 - e2);
  const double p2 = x * x + y * y;
  const double l = p2 / a2;
  const double m = l + d - e4;

  // Newton steps until t settles. Near the ground three steps would do, but far above
  // it (a satellite's orbit) the start is poor and a fixed count stops kilometres off.
  // Every real position settles within a dozen steps; the cap only bounds odd input
  // such as the earth's centre, where the root is double and steps merely halve.
  double t = e2;
  for (int step = 0; step < kMaxNewtonSteps; ++step) {
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double f = d * t3 * t + 2.0 * d * t3 + m * t2 - 2.0 * e4 * t - e4;
    const double slope = 4.0 * d * t3 + 6.0 * d * t2 + 2.0 * m * t - 2.0 * e4;
    const double next = t - f / slope;
    if (!std::isfinite(next)) break;
    const bool settled = std::fabs(next - t) <= 1e-15 * std::fabs(next);
    t = next;
    if (settled) break;
  }

  GeodeticPosition position;
  if (x != 0.0 || y != 0.0) {
    position.latitude = std::atan2(z * (1.0 + t), std::sqrt(p2));
    position.longitude = std::atan2(y, x);
  } else {
    position.latitude = z >= 0.0 ? kHalfPi : -kHalfPi;
    position.longitude = 0.0;
  }
  const double onePlusT = 1.0 + t;
  position.height =
      kSemiMajorAxis * (1.0 - t * kPolarRatio) * std::sqrt(c + l / (onePlusT * onePlusT));
  return position;
}

NedMatrix NedRotation(double latitude, double longitude) {
  const double sinPhi = std::sin(latitude);
  const double cosPhi = std::cos(latitude);
  const double sinLambda = std::sin(longitude);
  const double cosLambda = std::cos(longitude);
  return NedMatrix{{
      {-sinPhi * cosLambda, -sinPhi * sinLambda, cosPhi},
      {-sinLambda, cosLambda, 0.0},
      {-cosPhi * cosLambda, -cosPhi * sinLambda, -sinPhi},
  }};
}

Ecef GeodeticToEcef(const Geodetic& g) {
  const double lat = g.lat * kRadiansPerDegree;
  const double lon = g.lon * kRadiansPerDegree;
  const double n =
      kSemiMajorAxis / std::sqrt(1 - kEccentricitySquared * std::sin(lat) * std::sin(lat));
  Ecef e;
  e.x = (n + g.height) * std::cos(lat) * std::cos(lon);
  e.y = (n + g.height) * std::cos(lat) * std::sin(lon);
  e.z = (n * (1 - kEccentricitySquared) + g.height) * std::sin(lat);
  return e;
}

Geodetic EcefToGeodetic(const Ecef& e) {
  const GeodeticPosition position = EcefToGeodetic(e.x, e.y, e.z);
  Geodetic g;
  g.lat = position.latitude / kRadiansPerDegree;
  g.lon = position.longitude / kRadiansPerDegree;
  g.height = position.height;
  return g;
}

Ecef EnuToEcefOffset(const Geodetic& origin, double east, double north, double up) {
  const double lat = origin.lat * kRadiansPerDegree;
  const double lon = origin.lon * kRadiansPerDegree;
  const double sl = std::sin(lat), cl = std::cos(lat);
  const double so = std::sin(lon), co = std::cos(lon);
  Ecef d;
  d.x = -so * east - sl * co * north + cl * co * up;
  d.y = co * east - sl * so * north + cl * so * up;
  d.z = cl * north + sl * up;
  return d;
}
