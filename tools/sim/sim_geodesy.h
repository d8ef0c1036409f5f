// WGS-84 conversions the simulated receiver needs to move around its start position.
#pragma once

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

// The base position of the random data source: where the program's map and truth files
// expect a receiver by default.
constexpr double kBaseX = -2689284;
constexpr double kBaseY = -4304117;
constexpr double kBaseZ = 3850150;
