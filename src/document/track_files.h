// Track files other programs open: GPX 1.1, KML 2.2 and CSV with a header row. Numbers
// always use '.' for decimals.
#pragma once

#include <string>
#include <vector>

#include "document/track_recorder.h"

enum class TrackFormat { kGpx, kKml, kCsv };

// The format named by the file's extension (".gpx", ".kml", ".csv", any case); false
// when the extension names none of them.
bool TrackFormatForFile(const std::string& path, TrackFormat* format);

std::string GpxText(const std::vector<TrackPoint>& points);
std::string KmlText(const std::vector<TrackPoint>& points);
// Columns: UTC time, latitude, longitude (degrees), height (metres above the
// ellipsoid), speed (m/s), heading (degrees), HDOP, fix mode (the navigation view's
// text), satellites used. CR LF line ends; fields quoted where they need it.
std::string CsvText(const std::vector<TrackPoint>& points);

// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);

// Empty on success, else "<path>: <system's reason>"; a failed write leaves an
// existing file as it was.
std::string WriteTrackFile(const std::string& path, TrackFormat format,
                           const std::vector<TrackPoint>& points);
