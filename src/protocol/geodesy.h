// WGS-84 geodesy shared by the decoders, the fix statistics, the views and the simulator:
// ECEF to geodetic coordinates and back, and the rotation of ECEF vectors into north,
// east and down.
#pragma once

#include <array>

// Radians to degrees, with the digits the displays were built with.
constexpr double kDegreesPerRadian = 57.29577951308232;

struct GeodeticPosition {
  double latitude;   // radians
  double longitude;  // radians
  double height;     // metres above the ellipsoid
};

// ECEF metres to WGS-84 latitude, longitude and height: Newton's method on the quartic
// in the latitude parameter, run until it settles, so it holds at any height.
GeodeticPosition EcefToGeodetic(double x, double y, double z);

// Rows turn an ECEF vector into its north, east and down components at the given
// latitude and longitude (radians).
using NedMatrix = std::array<std::array<double, 3>, 3>;
NedMatrix NedRotation(double latitude, double longitude);

// The same conversions in degrees, for the simulated receiver that moves around its
// start position.
struct Ecef {
  double x = 0, y = 0, z = 0;
};

struct Geodetic {
  double lat = 0;     // degrees
  double lon = 0;     // degrees
  double height = 0;  // metres above the ellipsoid
};

Ecef GeodeticToEcef(const Geodetic& g);
Geodetic EcefToGeodetic(const Ecef& e);
// East, north and up metres at `origin` turned into an ECEF offset.
Ecef EnuToEcefOffset(const Geodetic& origin, double east, double north, double up);
