// Reads a file back with gpsbabel (Debian's, an independent reader of GPX, KML and
// NMEA) and returns the track points it found, converted to GPX 1.0 with nine
// decimals of a degree.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "temp_dir.h"

struct BabelPoint {
  double latitude, longitude;
};

struct BabelResult {
  bool ran = false;
  std::string errors;  // gpsbabel's own complaints
  std::vector<BabelPoint> points;
};

inline bool GpsbabelInstalled() {
  return std::system("gpsbabel -V >/dev/null 2>&1") == 0;
}

// `format` is gpsbabel's input format name: "gpx", "kml" or "nmea".
inline BabelResult ReadWithGpsbabel(const std::string& format, const std::string& file) {
  TempDir dir;
  const std::string out = dir.File("out.gpx");
  const std::string errors = dir.File("errors.txt");
  const std::string command =
      "gpsbabel -t -i " + format + " -f '" + file + "' -o gpx -F '" + out + "' 2>'" + errors + "'";
  BabelResult result;
  result.ran = std::system(command.c_str()) == 0;
  result.errors = TempDir::Read(errors);
  const std::string gpx = TempDir::Read(out);
  for (size_t at = gpx.find("<trkpt "); at != std::string::npos; at = gpx.find("<trkpt ", at + 1)) {
    const size_t lat = gpx.find("lat=\"", at);
    const size_t lon = gpx.find("lon=\"", at);
    if (lat == std::string::npos || lon == std::string::npos) break;
    result.points.push_back(
        {std::strtod(gpx.c_str() + lat + 5, nullptr), std::strtod(gpx.c_str() + lon + 5, nullptr)});
  }
  return result;
}
