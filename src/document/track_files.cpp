/*
 * Writes a sequence of track points as GPX, KML or CSV text and saves it through
 * WriteFileReplacing. TrackFormatForFile chooses the format from the file extension. Each text
 * builder walks the points in order and emits one record per point, with degrees to nine decimals
 * and heights to two. WriteTrackFile builds the whole text in memory first and returns whatever
 * WriteFileReplacing returns.
 */
#include "document/track_files.h"

#include <cctype>

#include "platform/replacing_file_write.h"
#include "protocol/decimal_text.h"
#include "protocol/mode_text.h"

namespace {

// Nine decimals of a degree are a few millimetres, below anything the receiver reports.
constexpr int kDegreeDecimals = 9;

// Lowering the extension lets ".GPX" or ".Kml" match the same formats as their lower-case
// spellings.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A differential fix is reported as "dgps" whether it is 2-D or 3-D. Every other kind yields null,
// and the caller then leaves out the <fix> element for that point.
const char* GpxFix(const NavigationFix& fix) {
  switch (fix.kind) {
    case FixKind::k2D:
      return fix.differential ? "dgps" : "2d";
    case FixKind::k3D:
      return fix.differential ? "dgps" : "3d";
    case FixKind::kNone:
      return "none";
    default:
      return nullptr;  // GPX has no word for dead reckoning
  }
}

}  // namespace

// On false, *format is left untouched.
bool TrackFormatForFile(const std::string& path, TrackFormat* format) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  // A dot before the last slash belongs to a directory name, so "/data.d/track" has no extension
  // and is refused.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  const std::string extension = Lower(path.substr(dot));
  if (extension == ".gpx")
    *format = TrackFormat::kGpx;
  else if (extension == ".kml")
    *format = TrackFormat::kKml;
  else if (extension == ".csv")
    *format = TrackFormat::kCsv;
  else
    return false;
  return true;
}

std::string GpxText(const std::vector<TrackPoint>& points) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"Corvane Demo\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
      "  <trk>\n"
      "    <name>Corvane Demo track</name>\n"
      "    <trkseg>\n";
  for (const TrackPoint& point : points) {
    const NavigationFix& fix = point.fix;
    out += "      <trkpt lat=\"" + DecimalText(fix.latitude, kDegreeDecimals) + "\" lon=\"" +
           DecimalText(fix.longitude, kDegreeDecimals) + "\">\n";
    out += "        <ele>" + DecimalText(fix.height, 2) + "</ele>\n";
    out += "        <time>" + XmlDateTimeText(fix.utc) + "</time>\n";
    if (const char* word = GpxFix(fix)) out += std::string("        <fix>") + word + "</fix>\n";
    out += "        <sat>" + std::to_string(fix.satellitesInFix) + "</sat>\n";
    out += "        <hdop>" + DecimalText(fix.hdop, 1) + "</hdop>\n";
    out += "      </trkpt>\n";
  }
  out +=
      "    </trkseg>\n"
      "  </trk>\n"
      "</gpx>\n";
  return out;
}

std::string KmlText(const std::vector<TrackPoint>& points) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
      "  <Document>\n"
      "    <name>Corvane Demo track</name>\n"
      "    <Placemark>\n"
      "      <name>Track</name>\n";
  // The span runs from the first point's time to the last point's time as they stand in the list,
  // without searching for the earliest or latest. An empty track gets no TimeSpan.
  if (!points.empty()) {
    out += "      <TimeSpan><begin>" + XmlDateTimeText(points.front().fix.utc) + "</begin><end>" +
           XmlDateTimeText(points.back().fix.utc) + "</end></TimeSpan>\n";
  }
  out +=
      "      <LineString>\n"
      "        <altitudeMode>absolute</altitudeMode>\n"
      "        <coordinates>\n";
  // KML coordinates are longitude first, then latitude and height, unlike the lat/lon attributes
  // in GPX.
  for (const TrackPoint& point : points) {
    out += "          " + DecimalText(point.fix.longitude, kDegreeDecimals) + "," +
           DecimalText(point.fix.latitude, kDegreeDecimals) + "," +
           DecimalText(point.fix.height, 2) + "\n";
  }
  out +=
      "        </coordinates>\n"
      "      </LineString>\n"
      "    </Placemark>\n"
      "  </Document>\n"
      "</kml>\n";
  return out;
}

// A field is quoted only when it holds a comma, quote, CR or LF, and inner quotes are doubled, so
// a"b,c becomes "a""b,c".
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// Rows end in CRLF, the same as the header row.
std::string CsvText(const std::vector<TrackPoint>& points) {
  std::string out =
      "UTC time,latitude,longitude,height,speed,heading,HDOP,fix mode,satellites used\r\n";
  for (const TrackPoint& point : points) {
    const NavigationFix& fix = point.fix;
    out += Iso8601Text(fix.utc) + "," + DecimalText(fix.latitude, kDegreeDecimals) + "," +
           DecimalText(fix.longitude, kDegreeDecimals) + "," + DecimalText(fix.height, 2) + "," +
           DecimalText(fix.speed, 3) + "," + DecimalText(fix.heading, 1) + "," +
           DecimalText(fix.hdop, 1) + "," +
           CsvField(NavigationModeText(fix.Mode1, fix.Mode2, point.generation)) + "," +
           std::to_string(fix.satellitesInFix) + "\r\n";
  }
  return out;
}

// The default branch serves kCsv and any other format value alike.
std::string WriteTrackFile(const std::string& path, TrackFormat format,
                           const std::vector<TrackPoint>& points) {
  switch (format) {
    case TrackFormat::kGpx:
      return WriteFileReplacing(path, GpxText(points));
    case TrackFormat::kKml:
      return WriteFileReplacing(path, KmlText(points));
    default:
      return WriteFileReplacing(path, CsvText(points));
  }
}
