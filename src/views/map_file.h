// Map files (*.smp): text lines of records that draw a vector map in metres around a
// geographic origin. The parser turns a file into a plain drawing list; the map view
// renders that list once into its canvas.
#pragma once

#include <istream>
#include <string>
#include <vector>

enum class MapRecordKind {
  kNone,
  kVersion,
  kOrigin,
  kExtent,
  kMove,
  kDraw,
  kLine,
  kCircle,
  kRectangle
};

struct MapRecord {
  MapRecordKind kind = MapRecordKind::kNone;
  double v[4] = {};
};

// Lines longer than this are cut; the rest of such a line is dropped.
constexpr size_t kMapLineLimit = 511;

// Reads one line at a time. Keeps the file version and the count of numeric lines,
// which decide what a line of bare numbers means.
class MapFileParser {
 public:
  void Reset() {
    version_ = 0;
    numericLines_ = 0;
  }
  // kNone for a line that is ignored. A V record also changes the version.
  MapRecord ParseLine(const std::string& line);
  int version() const { return version_; }

 private:
  int version_ = 0;
  int numericLines_ = 0;
};

// Canvas size in pixels for an extent in metres. Refuses extents that are not positive
// or would need more memory than a map deserves; the error text says why.
constexpr int kMapCanvasMaxSide = 16384;
constexpr long long kMapCanvasMaxPixels = 16LL * 1024 * 1024;
std::string MapCanvasSize(double width, double height, double pixelsPerMetre, int* w, int* h);

// Pixel arithmetic of a canvas: metres east and north of the origin to pixels.
struct MapCanvasGeometry {
  double s = 2.0;  // pixels per metre
  int w = 0, h = 0;
  int cx = 0, cy = 0;

  int X(double x) const;
  int Y(double y) const;
  int Length(double v) const;
  // A fix in degrees, limited to the canvas so that a point off the map lands on
  // its edge.
  void PlotPoint(double latitude, double longitude, double originLatitude, double originLongitude,
                 int* px, int* py) const;
};

struct MapFile {
  bool hasOrigin = false;
  double originLatitude = 0;
  double originLongitude = 0;
  bool hasCanvas = false;
  MapCanvasGeometry canvas;
  // M, D, L, C and R records after the canvas was created, in file order.
  std::vector<MapRecord> drawings;
  // Set when an extent was refused.
  std::string error;
};

// Reads a whole map file at the given scale.
MapFile ReadMapFile(std::istream& in, double pixelsPerMetre);

// Our default map, ring30.smp: a 30 m ring at the random data's base position with a
// grid and a few roads.
std::string GenerateRing30Map();

// Where to read the map `name` from: as given when it names a folder or exists in the
// working directory; else the first of `dataDirs` that holds it, so the map shipped
// with the program opens from anywhere; else `name` unchanged.
std::string LocateMapFile(const std::string& name, const std::vector<std::string>& dataDirs);
