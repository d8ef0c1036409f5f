/*
 * Tests the map-file reader. MapFileParser parses lettered or bare numeric comma lines one at a
 * time, and ReadMapFile collects them into a MapFile that holds the origin, a canvas sized from
 * the extent, the drawings kept after it and any error text. MapCanvasGeometry turns metres into
 * pixels and clamps plotted fixes to that canvas. The tests also check the canvas size limits, the
 * cut at the line length limit, the generated ring map against its committed copy, and how
 * LocateMapFile searches data folders.
 */
#include "views/map_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

// Parses text from memory. Most expected pixel counts below are worked from the default of 2
// pixels per metre.
MapFile Read(const std::string& text, double pixelsPerMetre = 2.0) {
  std::istringstream in(text);
  return ReadMapFile(in, pixelsPerMetre);
}

std::string Ring30Path() {
  // CORVANE_TEST_DATA is a path given by the build, and the committed map lies two folders above
  // it.
  return std::string(CORVANE_TEST_DATA) + "/../../data/ring30.smp";
}

TEST(MapFileTest, ExtentAndLineAtHalfAMetrePerPixel) {
  // An extent of 100 by 50 metres at 2 pixels per metre gives a 200 by 100 canvas, centred at half
  // of each side.
  const MapFile map = Read("V,1\nO,37.5,-122.1\nE,100,50\nL,0,0,10,0\n");
  ASSERT_TRUE(map.hasCanvas);
  EXPECT_EQ(map.canvas.w, 200);
  EXPECT_EQ(map.canvas.h, 100);
  EXPECT_EQ(map.canvas.cx, 100);
  EXPECT_EQ(map.canvas.cy, 50);
  EXPECT_TRUE(map.hasOrigin);
  EXPECT_DOUBLE_EQ(map.originLatitude, 37.5);
  EXPECT_DOUBLE_EQ(map.originLongitude, -122.1);
  ASSERT_EQ(map.drawings.size(), 1u);
  const MapRecord& line = map.drawings[0];
  EXPECT_EQ(line.kind, MapRecordKind::kLine);
  // The line from (0,0) to (10,0) metres spans columns 100 to 120 on row 50, because 10 m at 2
  // px/m is 20 pixels right of the centre.
  EXPECT_EQ(map.canvas.X(line.v[0]), 100);
  EXPECT_EQ(map.canvas.Y(line.v[1]), 50);
  EXPECT_EQ(map.canvas.X(line.v[2]), 120);
  EXPECT_EQ(map.canvas.Y(line.v[3]), 50);
  EXPECT_TRUE(map.error.empty());
}

TEST(MapFileTest, CoordinateConversionRoundsAndTruncates) {
  // As the comments on each check show, X adds half a pixel to the scaled metres and Y subtracts
  // one before truncating toward zero. Y then counts down from the centre, because rows grow
  // downward.
  MapCanvasGeometry g;
  g.s = 2.0;
  g.cx = 100;
  g.cy = 50;
  EXPECT_EQ(g.X(-0.3), 100);  // trunc(-0.1) = 0
  EXPECT_EQ(g.X(-1.0), 99);   // trunc(-1.5) = -1
  EXPECT_EQ(g.Y(10), 31);     // 50 - trunc(19.5)
  EXPECT_EQ(g.Y(-10), 70);    // 50 - trunc(-20.5)
  // Length scales and truncates: 30 m is 60 pixels, and 0.2 m is 0.4 pixels, so none.
  EXPECT_EQ(g.Length(30), 60);
  EXPECT_EQ(g.Length(0.2), 0);
  // Values no canvas can hold stay defined.
  EXPECT_LT(g.X(-1e300), -1000000);
  EXPECT_GT(g.Y(-1e300), 1000000);
}

TEST(MapFileTest, PlottedPointsStayOnTheCanvas) {
  MapCanvasGeometry g;
  g.s = 2.0;  // 100 m map
  // A 200-pixel square at 2 px/m covers 100 m. A fix 1 km away is therefore far off the canvas and
  // is clamped to row or column 0 or 199.
  g.w = g.h = 200;
  g.cx = g.cy = 100;
  int px = -1, py = -1;
  g.PlotPoint(37.5, -122.1, 37.5, -122.1, &px, &py);
  EXPECT_EQ(px, 100);
  EXPECT_EQ(py, 100);
  // 1 km north and east: the top row and the right column.
  g.PlotPoint(37.5 + 1000 / 111199.233, -122.0, 37.5, -122.1, &px, &py);
  EXPECT_EQ(py, 0);
  EXPECT_EQ(px, 199);
  // A fix in the other hemisphere and west of the origin clamps to the bottom row and the left
  // column.
  g.PlotPoint(-37.5, -123.0, 37.5, -122.1, &px, &py);
  EXPECT_EQ(py, 199);
  EXPECT_EQ(px, 0);
  // 10 m north.
  g.PlotPoint(37.5 + 10 / 111199.233, -122.1, 37.5, -122.1, &px, &py);
  EXPECT_EQ(py, 80);
}

// Longitude differences are taken the short way round the earth. The expected columns
// are worked by hand: on the equator a degree of longitude is 111199.233 m, so at
// 2 pixels per metre 0.001 degrees is 222.398 pixels and 0.0005 degrees 111.199.
TEST(MapFileTest, LongitudeWrapsAcrossTheDateLine) {
  struct Case {
    const char* name;
    double originLongitude, longitude;
    int px;
  };
  const Case cases[] = {
      {"east across +180", 179.9995, -179.9995, 500 + 222},
      {"west across -180", -179.9995, 179.9995, 500 - 222},
      {"origin on -180, fix on +180", -180.0, 180.0, 500},
      {"origin on +180, fix just west", 180.0, 179.9995, 500 - 111},
      {"origin written past 180", 359.9995, 0.0005, 500 + 222},
      {"no wrap near Greenwich", -0.0005, 0.0005, 500 + 222},
      {"no wrap west of Greenwich", 0.0005, -0.0005, 500 - 222},
  };
  MapCanvasGeometry g;
  g.s = 2.0;
  g.w = g.h = 1000;
  g.cx = g.cy = 500;
  for (const Case& c : cases) {
    int px = -1, py = -1;
    // Both latitudes are 0, so the row stays at the centre and only the longitude difference moves
    // the column. The 222.398 pixels come out as 222.
    g.PlotPoint(0, c.longitude, 0, c.originLongitude, &px, &py);
    EXPECT_EQ(px, c.px) << c.name;
    EXPECT_EQ(py, 500) << c.name;
  }
}

TEST(MapFileTest, NumericLinesUntilAVersionIsSet) {
  // Before any V record, a bare numeric line is read by position: the first is the origin, the
  // second the extent and later ones are lines. After V,1 such a line is dropped, so only the
  // first line is drawn.
  const MapFile map = Read("37.5,-122.1\n100,100\n-10,0,10,0\nV,1\n0,-10,0,10\n");
  EXPECT_TRUE(map.hasOrigin);
  EXPECT_DOUBLE_EQ(map.originLatitude, 37.5);
  EXPECT_DOUBLE_EQ(map.originLongitude, -122.1);
  ASSERT_TRUE(map.hasCanvas);
  EXPECT_EQ(map.canvas.w, 200);
  EXPECT_EQ(map.canvas.h, 200);
  ASSERT_EQ(map.drawings.size(), 1u);
  EXPECT_EQ(map.drawings[0].kind, MapRecordKind::kLine);
  EXPECT_DOUBLE_EQ(map.drawings[0].v[0], -10);
}

TEST(MapFileTest, ParsesEveryRecordKind) {
  struct Case {
    const char* line;
    MapRecordKind kind;
    std::vector<double> values;
  };
  const Case cases[] = {
      {"V,1", MapRecordKind::kVersion, {1}},
      {"o,1.5,-2", MapRecordKind::kOrigin, {1.5, -2}},
      {"E,10,20", MapRecordKind::kExtent, {10, 20}},
      {"M,1,2", MapRecordKind::kMove, {1, 2}},
      {"d,3,4\r", MapRecordKind::kDraw, {3, 4}},
      {"L,,1,2,,3,4,", MapRecordKind::kLine, {1, 2, 3, 4}},
      {"C,1,2,3", MapRecordKind::kCircle, {1, 2, 3}},
      {"R,1,2,3,4", MapRecordKind::kRectangle, {1, 2, 3, 4}},
      {"C, 1, x, .5", MapRecordKind::kCircle, {1, 0, 0.5}},
  };
  for (const Case& c : cases) {
    MapFileParser parser;
    // Each parser gets a version first, so the lettered records are read in versioned mode. The
    // cases show that letters match in either case, a trailing CR is dropped, empty fields are
    // skipped, leading spaces are allowed and a non-numeric field reads as 0.
    parser.ParseLine("V,1");
    const MapRecord r = parser.ParseLine(c.line);
    EXPECT_EQ(r.kind, c.kind) << c.line;
    for (size_t i = 0; i < c.values.size(); ++i) EXPECT_DOUBLE_EQ(r.v[i], c.values[i]) << c.line;
  }
}

TEST(MapFileTest, SkipsMalformedLines) {
  const char* const bad[] = {
      "",        "\r",      ",,,",          "X,1,2",         "#,comment",  "V",       "V,1,2",
      "O,1",     "O,1,2,3", "E,1",          "M,1,2,3",       "D,1",        "L,1,2,3", "L,1,2,3,4,5",
      "C,1,2",   "R,1,2,3", "L,-nan,0,1,1", "L,1e999,0,1,1", "C,0,0,-inf",
      "1,2,3,4",  // a numeric line after the version
  };
  // Each line is rejected. The reasons are no fields, an unknown letter, the wrong number of
  // values for the letter, a value that is not finite (1e999 overflows to infinity), or a bare
  // numeric line once a version is set.
  for (const char* line : bad) {
    MapFileParser parser;
    parser.ParseLine("V,2");
    EXPECT_EQ(parser.ParseLine(line).kind, MapRecordKind::kNone) << '"' << line << '"';
  }
  // Inside a whole file the bad lines change nothing around them.
  std::string file = "V,1\nO,1,2\nE,10,10\n";
  for (const char* line : bad) file += std::string(line) + "\n";
  file += "L,0,0,1,1\n";
  // The bad lines sit between the extent and the one good line. The canvas still comes from
  // E,10,10, 20 pixels wide, and only the line is drawn.
  const MapFile map = Read(file);
  ASSERT_TRUE(map.hasCanvas);
  EXPECT_EQ(map.canvas.w, 20);
  ASSERT_EQ(map.drawings.size(), 1u);
  EXPECT_EQ(map.drawings[0].kind, MapRecordKind::kLine);
}

TEST(MapFileTest, DrawingsBeforeTheExtentAndLaterExtentsAreIgnored) {
  // M and C come before any extent and are dropped, and the second extent leaves the 20-pixel
  // canvas as it is. D after the first extent is kept, and with no O record there is no origin.
  const MapFile map = Read("M,0,0\nC,0,0,5\nE,10,10\nE,500,500\nD,1,1\n");
  ASSERT_TRUE(map.hasCanvas);
  EXPECT_EQ(map.canvas.w, 20);
  ASSERT_EQ(map.drawings.size(), 1u);
  EXPECT_EQ(map.drawings[0].kind, MapRecordKind::kDraw);
  EXPECT_FALSE(map.hasOrigin);
}

TEST(MapFileTest, NoExtentNoCanvas) {
  // Drawings are kept only once a canvas exists, so without an extent the line is lost.
  const MapFile map = Read("V,1\nO,1,2\nL,0,0,1,1\n");
  EXPECT_FALSE(map.hasCanvas);
  EXPECT_TRUE(map.drawings.empty());
}

TEST(MapFileTest, HugeExtentIsRefusedWithAMessage) {
  // 1e9 m at 2 px/m is 2e9 pixels per side. The message names that size, and the line after it is
  // not kept.
  const MapFile map = Read("V,1\nE,1000000000,1000000000\nL,0,0,1,1\n");
  EXPECT_FALSE(map.hasCanvas);
  EXPECT_TRUE(map.drawings.empty());
  EXPECT_NE(map.error.find("2000000000 x 2000000000 pixels"), std::string::npos) << map.error;
  // A sane extent after the refused one still makes a map.
  const MapFile later = Read("E,1e9,10\nE,100,100\nL,0,0,1,1\n");
  EXPECT_TRUE(later.hasCanvas);
  EXPECT_EQ(later.canvas.w, 200);
  EXPECT_FALSE(later.error.empty());
  EXPECT_EQ(later.drawings.size(), 1u);
}

TEST(MapFileTest, CanvasSizeLimits) {
  int w = 0, h = 0;
  // 8192 by 2048, or 16,777,216 pixels, fits. 5000 by 5000 is 25 million pixels and is refused
  // although each side is shorter. 0.4 m at 2 px/m is 0.8 pixels, less than one column.
  EXPECT_EQ(MapCanvasSize(8192, 2048, 1.0, &w, &h), "");
  EXPECT_EQ(w, 8192);
  EXPECT_EQ(h, 2048);
  EXPECT_NE(MapCanvasSize(16385, 1, 1.0, &w, &h), "");    // too wide
  EXPECT_NE(MapCanvasSize(5000, 5000, 1.0, &w, &h), "");  // too many pixels
  EXPECT_NE(MapCanvasSize(0.4, 100, 2.0, &w, &h), "");    // no width left
  EXPECT_NE(MapCanvasSize(-10, 100, 2.0, &w, &h), "");
}

TEST(MapFileTest, LongLinesAreCutAtTheLimit) {
  MapFileParser parser;
  parser.ParseLine("V,1");
  std::string line = "L,1,2,3,4";
  // The padding makes the line exactly kMapLineLimit characters, so the ",5" after it is cut off.
  // If it were read, five values would make the line invalid, as L,1,2,3,4,5 is above.
  line += std::string(kMapLineLimit - line.size(), ' ');
  EXPECT_EQ(parser.ParseLine(line + ",5").kind, MapRecordKind::kLine);
}

TEST(MapFileTest, Ring30MapCentresOnTheRandomDataBase) {
  const std::string text = GenerateRing30Map();
  // 1200 pixels at 2 px/m is a map 600 m across. The ring is a circle of radius 30 centred on the
  // origin.
  const MapFile map = Read(text, 2.0);
  ASSERT_TRUE(map.hasCanvas);
  EXPECT_NEAR(map.originLatitude, 37.3702, 0.001);
  EXPECT_NEAR(map.originLongitude, -121.9978, 0.001);
  EXPECT_EQ(map.canvas.w, 1200);
  bool ring = false;
  for (const MapRecord& r : map.drawings)
    ring |= r.kind == MapRecordKind::kCircle && r.v[0] == 0 && r.v[1] == 0 && r.v[2] == 30;
  EXPECT_TRUE(ring);
  EXPECT_GT(map.drawings.size(), 20u);
}

TEST(MapFileTest, CommittedRing30MatchesTheGenerator) {
  const std::string generated = GenerateRing30Map();
  // Setting CORVANE_REGENERATE to 1 rewrites the committed file from the generator before
  // comparing. Binary mode writes the line endings exactly as generated.
  if (std::getenv("CORVANE_REGENERATE") && std::string(std::getenv("CORVANE_REGENERATE")) == "1") {
    std::ofstream(Ring30Path(), std::ios::binary) << generated;
  }
  EXPECT_EQ(TempDir::Read(Ring30Path()), generated)
      << "run with CORVANE_REGENERATE=1 to rewrite data/ring30.smp";
}

}  // namespace

namespace {

TEST(LocateMapFile, FallsBackToTheProgramsDataFolders) {
  // The first folder does not exist, so the search must go on to the second. A bare name is looked
  // up in the folders in order, and the first match comes back with its folder.
  TempDir dir;
  std::filesystem::create_directories(dir.File("share"));
  dir.Write("share/shipped.smp", "V 1\n");
  const std::vector<std::string> dirs = {dir.File("none"), dir.File("share")};
  EXPECT_EQ(LocateMapFile("shipped.smp", dirs), dir.File("share") + "/shipped.smp");
  // A name with a folder, or one that is not anywhere, stays as it is.
  EXPECT_EQ(LocateMapFile(dir.File("shipped.smp"), dirs), dir.File("shipped.smp"));
  EXPECT_EQ(LocateMapFile("absent.smp", dirs), "absent.smp");
  EXPECT_EQ(LocateMapFile("", dirs), "");
}

}  // namespace
