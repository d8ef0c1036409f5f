/*
 * Tests the ECEF-to-geodetic conversion and the NED rotation from protocol/geodesy.h. Round trips
 * build Earth-centred points with a closed-form forward conversion on the constants below and
 * require EcefToGeodetic to recover latitude, longitude and height, while display tests compare
 * printf text exactly. NedRotation is checked against hand-worked matrices at the equator and
 * poles, and by projecting a one-metre step along the ellipsoid normal. The second block checks
 * the degree-based Geodetic API for round trips and for axis directions at latitude 0, longitude
 * 0.
 */
#include "protocol/geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Semi-major axis in metres and, in kE2, the squared first eccentricity of WGS 84; the round trips
// meet their tolerances only if the library converts on the same ellipsoid.
constexpr double kA = 6378137.0;
constexpr double kE2 = 0.0066943799901413165;

struct Ecef {
  double x, y, z;
};

// The closed-form forward conversion, to check the iterative inverse against.
Ecef FromGeodetic(double latDeg, double lonDeg, double height) {
  const double phi = latDeg / kDegreesPerRadian;
  const double lambda = lonDeg / kDegreesPerRadian;
  // Prime-vertical radius of curvature: kA on the equator, growing toward the poles as sin(phi)
  // grows.
  const double n = kA / std::sqrt(1.0 - kE2 * std::sin(phi) * std::sin(phi));
  // Height is added along the ellipsoid normal, and z uses n(1 - kE2) instead of n so the poles
  // land on the semi-minor axis.
  return {(n + height) * std::cos(phi) * std::cos(lambda),
          (n + height) * std::cos(phi) * std::sin(lambda),
          (n * (1.0 - kE2) + height) * std::sin(phi)};
}

// Formats one value so tests compare exactly what a printf display shows; '%-10.5f' left-justifies
// and pads with spaces to ten columns.
std::string Shown(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

TEST(EcefToGeodeticTest, ShowsTheKnownPointWithTheDisplayedDigits) {
  GeodeticPosition p = EcefToGeodetic(-2700000, -4300000, 3850000);
  // '-122.12500' fills all ten columns, so unlike the other two fields it has no trailing spaces.
  EXPECT_EQ(Shown("%-10.5f", p.latitude * kDegreesPerRadian), "37.35706  ");
  EXPECT_EQ(Shown("%-10.5f", p.longitude * kDegreesPerRadian), "-122.12500");
  EXPECT_EQ(Shown("%-10.0f", p.height), "1704      ");
}

TEST(EcefToGeodeticTest, CentreOfTheEarthIsTheNorthPoleAtZeroHeight) {
  GeodeticPosition p = EcefToGeodetic(0, 0, 0);
  EXPECT_DOUBLE_EQ(p.latitude * kDegreesPerRadian, 90.0);
  EXPECT_EQ(p.longitude, 0.0);
  EXPECT_EQ(p.height, 0.0);
}

TEST(EcefToGeodeticTest, OnTheAxisTheSignOfZChoosesThePole) {
  // b is the semi-minor axis, kA times sqrt(1 - kE2); each point sits 100 m beyond its pole on the
  // z axis, where x and y are exactly zero.
  const double b = kA * std::sqrt(1.0 - kE2);
  GeodeticPosition north = EcefToGeodetic(0, 0, b + 100.0);
  GeodeticPosition south = EcefToGeodetic(0, 0, -b - 100.0);
  EXPECT_DOUBLE_EQ(north.latitude * kDegreesPerRadian, 90.0);
  EXPECT_DOUBLE_EQ(south.latitude * kDegreesPerRadian, -90.0);
  EXPECT_EQ(north.longitude, 0.0);
  EXPECT_EQ(south.longitude, 0.0);
  EXPECT_NEAR(north.height, 100.0, 1e-3);
  EXPECT_NEAR(south.height, 100.0, 1e-3);
}

struct Point {
  const char* where;
  double latDeg, lonDeg, height;
};

class RoundTripTest : public testing::TestWithParam<Point> {};

TEST_P(RoundTripTest, RecoversLatitudeLongitudeAndHeight) {
  const Point& point = GetParam();
  Ecef e = FromGeodetic(point.latDeg, point.lonDeg, point.height);
  GeodeticPosition p = EcefToGeodetic(e.x, e.y, e.z);
  // 1e-8 degrees is about 1 mm on the ground, in line with the 1 mm height tolerance.
  EXPECT_NEAR(p.latitude * kDegreesPerRadian, point.latDeg, 1e-8) << point.where;
  EXPECT_NEAR(p.longitude * kDegreesPerRadian, point.lonDeg, 1e-8) << point.where;
  EXPECT_NEAR(p.height, point.height, 1e-3) << point.where;
}

INSTANTIATE_TEST_SUITE_P(Geodesy, RoundTripTest,
                         testing::Values(Point{"equator, prime meridian", 0, 0, 0},
                                         Point{"equator, east", 0, 90, 250},
                                         Point{"equator, date line", 0, 180, 10},
                                         Point{"north, west", 37.35706, -122.125, 1704},
                                         Point{"south, east", -33.8688, 151.2093, 58},
                                         Point{"south, west", -54.8, -68.3, 3000},
                                         Point{"north, east", 59.9139, 10.7522, -20},
                                         Point{"near the pole", 89.99, 45, 500},
                                         Point{"near the south pole", -89.5, -135, 2800}));

// Positions made by the exact forward conversion, from below the ground to beyond the
// geostationary orbit, over the whole range of latitudes, poles and equator included.
TEST(EcefToGeodeticTest, RightAtAnyHeightAndLatitude) {
  // 9 heights by 16 latitudes by 5 longitudes give 720 positions, including latitudes of exactly 0
  // and ±90.
  const double heights[] = {-500, 0, 1704, 10e3, 400e3, 3000e3, 20200e3, 35786e3, 384400e3};
  const double latitudes[] = {-90, -89.9999, -75,  -45, -30, -0.001, 0,       0.001,
                              15,  37.35706, 52.5, 60,  80,  89,     89.9999, 90};
  const double longitudes[] = {-179.5, -122.125, 0, 45, 180};
  for (double height : heights) {
    for (double lat : latitudes) {
      for (double lon : longitudes) {
        const Ecef e = FromGeodetic(lat, lon, height);
        const GeodeticPosition p = EcefToGeodetic(e.x, e.y, e.z);
        const std::string where =
            Shown("height %.0f", height) + Shown(" lat %.4f", lat) + Shown(" lon %.3f", lon);
        // 1e-9 degrees is 0.1 mm on the ground.
        EXPECT_NEAR(p.latitude * kDegreesPerRadian, lat, 1e-9) << where;
        // At exactly ±90 the point lies on the polar axis, where longitude has no meaning, so only
        // latitude and height are checked there.
        if (std::fabs(lat) < 90) {
          EXPECT_NEAR(p.longitude * kDegreesPerRadian, lon, 1e-9) << where;
        }
        // The tolerance widens with distance: at 384400e3 m it is 1e-3 + 3.844e-4, about 1.4 mm.
        EXPECT_NEAR(p.height, height, 1e-3 + 1e-12 * std::fabs(height)) << where;
      }
    }
  }
}

TEST(EcefToGeodeticTest, EquatorAtThePrimeMeridianShowsZeros) {
  // Both angles must print as positive zeros; a '-0.00000' result would fail the string
  // comparison.
  GeodeticPosition p = EcefToGeodetic(6378137, 0, 0);
  EXPECT_EQ(Shown("%-10.5f", p.latitude * kDegreesPerRadian), "0.00000   ");
  EXPECT_EQ(Shown("%-10.5f", p.longitude * kDegreesPerRadian), "0.00000   ");
  EXPECT_NEAR(p.height, 0.0, 1e-6);
}

struct NedCase {
  double latDeg, lonDeg;
  NedMatrix expected;
};

TEST(NedRotationTest, RowsPointNorthEastAndDown) {
  // Rows are the north, east and down unit vectors in ECEF: at latitude 0, longitude 0 north is
  // +z, east is +y and down is -x; at the north pole down is -z.
  const NedCase cases[] = {
      {0, 0, NedMatrix{{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}},
      {0, 90, NedMatrix{{{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}}}},
      {90, 0, NedMatrix{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}},
      {-90, 180, NedMatrix{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}},
  };
  for (const NedCase& c : cases) {
    NedMatrix r = NedRotation(c.latDeg / kDegreesPerRadian, c.lonDeg / kDegreesPerRadian);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        // 1e-15 absorbs rounding in sin and cos of right angles, which doubles cannot hit exactly.
        EXPECT_NEAR(r[i][j], c.expected[i][j], 1e-15)
            << "lat " << c.latDeg << " lon " << c.lonDeg << " row " << i << " col " << j;
      }
    }
  }
}

TEST(NedRotationTest, DownPointsAlongTheEllipsoidNormalIntoTheEarth) {
  // Moving a point up by one metre along its normal must read as -1 m down.
  const double lat = 37.35706, lon = -122.125;
  // The two points differ by exactly one metre along the ellipsoid normal, since the forward
  // conversion adds height along it.
  Ecef low = FromGeodetic(lat, lon, 0);
  Ecef high = FromGeodetic(lat, lon, 1);
  NedMatrix r = NedRotation(lat / kDegreesPerRadian, lon / kDegreesPerRadian);
  const double dv[3] = {high.x - low.x, high.y - low.y, high.z - low.z};
  double ned[3] = {};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) ned[i] += r[i][j] * dv[j];
  }
  EXPECT_NEAR(ned[0], 0.0, 1e-9);
  EXPECT_NEAR(ned[1], 0.0, 1e-9);
  EXPECT_NEAR(ned[2], -1.0, 1e-9);
}

}  // namespace

namespace {

// The degree forms the simulator drives with: there and back lands on the same place,
// and the east, north and up axes at the equator's prime meridian are y, z and x.
TEST(DegreesTest, GeodeticToEcefAndBackIsTheSamePlace) {
  const Geodetic places[] = {
      {0, 0, 0}, {37.4, -122.0, 10}, {-33.9, 151.2, 50}, {60, 25, 20000}, {-89, -179, -100}};
  for (const Geodetic& place : places) {
    const Geodetic back = EcefToGeodetic(GeodeticToEcef(place));
    EXPECT_NEAR(back.lat, place.lat, 1e-9) << place.lat << " " << place.lon;
    EXPECT_NEAR(back.lon, place.lon, 1e-9) << place.lat << " " << place.lon;
    EXPECT_NEAR(back.height, place.height, 1e-6) << place.lat << " " << place.lon;
  }
  // ::Ecef names the global type GeodeticToEcef returns, not the test's struct of the same name in
  // the first anonymous namespace.
  const ::Ecef origin = GeodeticToEcef(Geodetic{0, 0, 0});
  EXPECT_DOUBLE_EQ(origin.x, 6378137.0);
  EXPECT_NEAR(origin.y, 0, 1e-9);
  EXPECT_NEAR(origin.z, 0, 1e-9);
}

TEST(DegreesTest, EastNorthUpAtTheEquatorsPrimeMeridian) {
  const Geodetic origin{0, 0, 0};
  // The arguments after the origin are east, north and up metres; each unit step must land on
  // exactly one ECEF axis.
  const ::Ecef east = EnuToEcefOffset(origin, 1, 0, 0);
  const ::Ecef north = EnuToEcefOffset(origin, 0, 1, 0);
  const ::Ecef up = EnuToEcefOffset(origin, 0, 0, 1);
  EXPECT_DOUBLE_EQ(east.y, 1);
  EXPECT_DOUBLE_EQ(north.z, 1);
  EXPECT_DOUBLE_EQ(up.x, 1);
  EXPECT_NEAR(std::fabs(east.x) + std::fabs(east.z), 0, 1e-15);
  EXPECT_NEAR(std::fabs(north.x) + std::fabs(north.y), 0, 1e-15);
  EXPECT_NEAR(std::fabs(up.y) + std::fabs(up.z), 0, 1e-15);
}

}  // namespace
