#include "views/map_file.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "protocol/geodesy.h"

namespace {

// Pixel coordinates far beyond any canvas are all the same to the drawing; limiting
// them keeps the conversion to int defined for any value in a file.
constexpr double kPixelLimit = 1 << 24;

int TruncLimited(double v) {
  if (v > kPixelLimit) v = kPixelLimit;
  if (v < -kPixelLimit) v = -kPixelLimit;
  return static_cast<int>(v);
}

bool StartsNumber(char c) {
  return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9');
}

// Splits at commas, skipping empty fields. At most `limit` fields are kept; the
// count says how many there were.
int SplitFields(const std::string& line, std::string* fields, int limit) {
  int count = 0;
  size_t start = 0;
  while (start <= line.size()) {
    size_t end = line.find(',', start);
    if (end == std::string::npos) end = line.size();
    const std::string field = line.substr(start, end - start);
    if (field.find_first_not_of(" \t") != std::string::npos) {
      if (count < limit) fields[count] = field;
      ++count;
    }
    start = end + 1;
  }
  return count;
}

// A field that does not start with a number reads as 0. False for values that are
// not finite, which no drawing can use.
bool FieldValue(const std::string& field, double* value) {
  const size_t at = field.find_first_not_of(" \t");
  if (at == std::string::npos || !StartsNumber(field[at])) {
    *value = 0;
    return true;
  }
  *value = std::strtod(field.c_str() + at, nullptr);
  return std::isfinite(*value);
}

int ValuesFor(MapRecordKind kind) {
  switch (kind) {
    case MapRecordKind::kVersion:
      return 1;
    case MapRecordKind::kOrigin:
    case MapRecordKind::kExtent:
    case MapRecordKind::kMove:
    case MapRecordKind::kDraw:
      return 2;
    case MapRecordKind::kCircle:
      return 3;
    case MapRecordKind::kLine:
    case MapRecordKind::kRectangle:
      return 4;
    case MapRecordKind::kNone:
      break;
  }
  return 0;
}

MapRecordKind KindOfLetter(char c) {
  switch (c) {
    case 'V':
      return MapRecordKind::kVersion;
    case 'O':
      return MapRecordKind::kOrigin;
    case 'E':
      return MapRecordKind::kExtent;
    case 'M':
      return MapRecordKind::kMove;
    case 'D':
      return MapRecordKind::kDraw;
    case 'L':
      return MapRecordKind::kLine;
    case 'C':
      return MapRecordKind::kCircle;
    case 'R':
      return MapRecordKind::kRectangle;
    default:
      return MapRecordKind::kNone;
  }
}

}  // namespace

MapRecord MapFileParser::ParseLine(const std::string& text) {
  std::string line = text.substr(0, kMapLineLimit);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  MapRecord record;
  if (line.empty()) return record;

  constexpr int kMaxFields = 6;
  std::string fields[kMaxFields];
  const int count = SplitFields(line, fields, kMaxFields);
  if (count == 0) return record;

  MapRecordKind kind;
  int first;  // index of the first value field
  if (StartsNumber(line[0])) {
    if (version_ != 0) return record;
    ++numericLines_;
    kind = numericLines_ == 1   ? MapRecordKind::kOrigin
           : numericLines_ == 2 ? MapRecordKind::kExtent
                                : MapRecordKind::kLine;
    first = 0;
  } else {
    char letter = line[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    kind = KindOfLetter(letter);
    first = 1;
  }
  const int values = count - first;
  if (kind == MapRecordKind::kNone || values != ValuesFor(kind)) return record;
  for (int i = 0; i < values; ++i) {
    if (!FieldValue(fields[first + i], &record.v[i])) return MapRecord();
  }
  record.kind = kind;
  if (kind == MapRecordKind::kVersion) {
    const double v = record.v[0];
    // Any version the int cannot hold is still a non-zero version.
    version_ = std::fabs(v) < 2147483647.0 ? static_cast<int>(v) : 1;
  }
  return record;
}

std::string MapCanvasSize(double width, double height, double pixelsPerMetre, int* w, int* h) {
  const double pw = std::trunc(width * pixelsPerMetre);
  const double ph = std::trunc(height * pixelsPerMetre);
  char text[320];
  if (!(pw >= 1 && ph >= 1)) {
    std::snprintf(text, sizeof text,
                  "The map's extent of %g x %g metres gives no canvas at %g metres per pixel.",
                  width, height, 1 / pixelsPerMetre);
    return text;
  }
  if (pw > kMapCanvasMaxSide || ph > kMapCanvasMaxSide || pw * ph > kMapCanvasMaxPixels) {
    std::snprintf(text, sizeof text,
                  "The map's extent of %g x %g metres needs a canvas of %.0f x %.0f pixels at "
                  "%g metres per pixel; at most %d pixels a side and %lld pixels in all are "
                  "allowed. Choose a larger scale.",
                  width, height, pw, ph, 1 / pixelsPerMetre, kMapCanvasMaxSide,
                  kMapCanvasMaxPixels);
    return text;
  }
  *w = static_cast<int>(pw);
  *h = static_cast<int>(ph);
  return std::string();
}

int MapCanvasGeometry::X(double x) const {
  return TruncLimited(x * s + 0.5) + cx;
}
int MapCanvasGeometry::Y(double y) const {
  return cy - TruncLimited(y * s - 0.5);
}
int MapCanvasGeometry::Length(double v) const {
  return TruncLimited(v * s + 0.5);
}

void MapCanvasGeometry::PlotPoint(double latitude, double longitude, double originLatitude,
                                  double originLongitude, int* px, int* py) const {
  constexpr double kMetresPerDegree = 111199.233;
  const double k = std::cos(latitude * 0.017453292519943295) * kMetresPerDegree;
  // The short way round: a fix just across the date line is beside the origin, not
  // on the far side of the earth.
  double east = std::fmod(longitude - originLongitude + 180, 360);
  if (east < 0) east += 360;
  east -= 180;
  int x = TruncLimited(east * s * k) + cx;
  int y = cy - TruncLimited(s * (latitude - originLatitude) * kMetresPerDegree);
  *px = x < 0 ? 0 : x > w - 1 ? w - 1 : x;
  *py = y < 0 ? 0 : y > h - 1 ? h - 1 : y;
}

MapFile ReadMapFile(std::istream& in, double pixelsPerMetre) {
  MapFile map;
  map.canvas.s = pixelsPerMetre;
  MapFileParser parser;
  std::string line;
  while (std::getline(in, line)) {
    const MapRecord record = parser.ParseLine(line);
    switch (record.kind) {
      case MapRecordKind::kNone:
      case MapRecordKind::kVersion:
        break;
      case MapRecordKind::kOrigin:
        map.hasOrigin = true;
        map.originLatitude = record.v[0];
        map.originLongitude = record.v[1];
        break;
      case MapRecordKind::kExtent: {
        if (map.hasCanvas) break;
        int w = 0, h = 0;
        std::string error = MapCanvasSize(record.v[0], record.v[1], pixelsPerMetre, &w, &h);
        if (!error.empty()) {
          if (map.error.empty()) map.error = error;
          break;
        }
        map.hasCanvas = true;
        map.canvas.w = w;
        map.canvas.h = h;
        map.canvas.cx = w / 2;
        map.canvas.cy = h / 2;
        break;
      }
      default:
        if (map.hasCanvas) map.drawings.push_back(record);
        break;
    }
  }
  return map;
}

std::string GenerateRing30Map() {
  // The random data's base position, ECEF metres.
  const GeodeticPosition base = EcefToGeodetic(-2689284.0, -4304117.0, 3850150.0);
  constexpr int kHalf = 300;  // the random fixes scatter up to about 250 m from the base
  std::ostringstream out;
  char line[128];
  out << "V,1\n";
  std::snprintf(line, sizeof line, "O,%.7f,%.7f\n", base.latitude * kDegreesPerRadian,
                base.longitude * kDegreesPerRadian);
  out << line;
  out << "E," << 2 * kHalf << "," << 2 * kHalf << "\n";
  // Grid every 50 m.
  for (int at = -kHalf + 50; at < kHalf; at += 50) {
    out << "L," << at << "," << -kHalf << "," << at << "," << kHalf << "\n";
    out << "L," << -kHalf << "," << at << "," << kHalf << "," << at << "\n";
  }
  // The ring and a cross on the base position.
  out << "C,0,0,30\n";
  out << "L,-5,0,5,0\nL,0,-5,0,5\n";
  // A road bending around the ring, a straight road across and a short side street.
  out << "M,-300,-120\nD,-150,-80\nD,-60,-45\nD,0,-40\nD,60,-45\nD,150,-80\nD,300,-120\n";
  out << "L,-280,280,280,-280\n";
  out << "L,-300,160,-50,160\nM,120,300\nD,140,160\nD,200,60\nD,300,20\n";
  // A few blocks beside the roads.
  out << "R,-240,250,60,40\nR,-140,250,50,40\nR,180,-160,70,50\nR,60,240,40,30\n";
  return out.str();
}

std::string LocateMapFile(const std::string& name, const std::vector<std::string>& dataDirs) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (name.empty() || name.find('/') != std::string::npos || fs::exists(name, ec)) return name;
  for (const std::string& dir : dataDirs) {
    fs::path candidate = fs::path(dir) / name;
    if (fs::is_regular_file(candidate, ec)) return candidate.string();
  }
  return name;
}
