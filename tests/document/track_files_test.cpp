/*
 * Tests track recording and export. TrackRecorder takes navigation records with a software
 * generation, keeps only measured fixes with a position, and holds a bounded number of them in
 * memory while Points still returns every fix in order. CsvText, GpxText and KmlText format those
 * points, with a point as decimal mark in any locale and leap seconds as each format allows.
 * WriteTrackFile replaces a file by extension-chosen format: it keeps the old mode, follows links,
 * reports failures as "path: reason", leaves the old content whole on a failed write and leaves no
 * ".tmp-" files. A final test reads GPX and KML back with gpsbabel.
 */
#include "document/track_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "comma_locale.h"
#include "gpsbabel_reader.h"
#include "navigation_track.h"
#include "temp_dir.h"

namespace {

// Feeds the records through a fresh recorder, generation 2 unless told otherwise, and returns what
// it kept.
std::vector<TrackPoint> Recorded(const std::vector<MessageRecord>& records, int generation = 2) {
  TrackRecorder recorder;
  for (const MessageRecord& r : records) recorder.Take(r, generation);
  return recorder.Points();
}

// Empty pieces are kept, including one after a trailing separator: "a,b," gives {"a", "b", ""}.
// This is why the CSV text splits into one more line than it has rows.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at; (at = text.find(separator, from)) != std::string::npos;
       from = at + separator.size()) {
    parts.push_back(text.substr(from, at - from));
  }
  parts.push_back(text.substr(from));
  return parts;
}

// A long session keeps only the latest fixes in memory and every fix, in order.
TEST(TrackRecorder, ALongSessionKeepsEveryFixWithFlatMemory) {
  const std::vector<MessageRecord> loop = NavigationLoop(48.1, 11.5, 7);
  TrackRecorder recorder;
  // Three times the in-memory limit plus a remainder, so Points must return fixes the recorder no
  // longer holds in memory.
  const size_t total = 3 * TrackRecorder::kKeptInMemory + 17;
  std::vector<uint32_t> tows;
  for (size_t i = 0; i < total; ++i) {
    MessageRecord r = loop[i % loop.size()];
    // tow counts hundredths of a second, so i*100 puts fix i exactly i seconds in, and each fix
    // gets a time that can be checked for order.
    r.navigation.tow = static_cast<uint32_t>(i * 100);
    recorder.Take(r, 2);
    tows.push_back(r.navigation.tow);
    // The bound is checked after every Take, not just at the end, so memory may never grow past it
    // even briefly.
    ASSERT_LE(recorder.InMemory(), TrackRecorder::kKeptInMemory);
  }
  EXPECT_EQ(recorder.Count(), total);
  const std::vector<TrackPoint> points = recorder.Points();
  ASSERT_EQ(points.size(), total);
  for (size_t i = 0; i < total; ++i) {
    // The expected fix is rebuilt from the same record and tow with NavigationFixFrom, the
    // conversion the recorder's points are compared against.
    const NavigationFix expected = NavigationFixFrom(
        [&] {
          MessageRecord r = loop[i % loop.size()];
          r.navigation.tow = tows[i];
          return r.navigation;
        }(),
        2);
    ASSERT_EQ(points[i].fix.latitude, expected.latitude) << i;
    ASSERT_EQ(points[i].fix.utc.second, expected.utc.second) << i;
    ASSERT_EQ(points[i].fix.utc.hundredths, expected.utc.hundredths) << i;
  }
  // Clear must empty the recorder and leave it usable for a new session.
  recorder.Clear();
  EXPECT_TRUE(recorder.Points().empty());
  recorder.Take(loop[0], 2);
  EXPECT_EQ(recorder.Points().size(), 1u);
}

TEST(TrackRecorder, KeepsOnlyMeasuredFixesWithAPosition) {
  MessageRecord base = NavigationLoop(48.1, 11.5, 1)[0];
  // Of these cases only type 2 records with fix modes 0x04, 0x84 or 0x07 and a nonzero position
  // are expected to be kept. A zero mode, the 0x44 mode, a zero position and types 1 and 4 are all
  // dropped.
  const struct {
    MessageId type;
    uint8_t Mode1;
    bool zeroPosition;
    bool kept;
  } cases[] = {
      {2, 0x04, false, true},  {2, 0x84, false, true},  {2, 0x07, false, true},  // DR
      {2, 0x00, false, false},                                                   // no fix
      {2, 0x44, false, false},                                                   // bad DOP
      {2, 0x04, true, false},  {1, 0x04, false, false},                          // truth
      {4, 0x04, false, false},
  };
  for (const auto& c : cases) {
    MessageRecord r = base;
    r.type = c.type;
    r.navigation.Mode1 = c.Mode1;
    if (c.zeroPosition) r.navigation.x = r.navigation.y = r.navigation.z = 0;
    // int{} prints the uint8_t fields as numbers in a failure message.
    EXPECT_EQ(Recorded({r}).size(), c.kept ? 1u : 0u) << int{c.type} << " " << int{c.Mode1};
  }
  TrackRecorder recorder;
  recorder.Take(base, 2);
  recorder.Clear();
  EXPECT_TRUE(recorder.Points().empty());
}

TEST(TrackFiles, FormatFollowsTheExtension) {
  const struct {
    const char* path;
    bool known;
    TrackFormat format;
  } cases[] = {
      {"a.gpx", true, TrackFormat::kGpx},          {"/x/b.KML", true, TrackFormat::kKml},
      {"c.d.Csv", true, TrackFormat::kCsv},        {"track", false, TrackFormat::kGpx},
      {"dir.gpx/track", false, TrackFormat::kGpx}, {"a.txt", false, TrackFormat::kGpx},
      {"a.gpx.bak", false, TrackFormat::kGpx},
  };
  // The extension is matched case-insensitively and only the last one counts: "c.d.Csv" is CSV,
  // while "a.gpx.bak" and "dir.gpx/track" are unknown.
  for (const auto& c : cases) {
    // format is preset because it is only compared for known extensions.
    TrackFormat format = TrackFormat::kGpx;
    EXPECT_EQ(TrackFormatForFile(c.path, &format), c.known) << c.path;
    if (c.known) {
      EXPECT_EQ(format, c.format) << c.path;
    }
  }
}

TEST(TrackFiles, CsvFieldsAreQuotedWhereNeeded) {
  const struct {
    const char* text;
    const char* field;
  } cases[] = {
      {"3D", "3D"},
      {"", ""},
      {"3D, DR timed out", "\"3D, DR timed out\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
  };
  // A field is quoted when it holds a comma, a double quote, LF or CR, and inner quotes are
  // doubled. Plain and empty text pass unchanged.
  for (const auto& c : cases) EXPECT_EQ(CsvField(c.text), c.field) << c.text;
}

TEST(TrackFiles, CsvHasAHeaderAndOneRowPerFix) {
  std::vector<MessageRecord> records = NavigationLoop(-33.9, 151.2, 3);
  records[1].navigation.Mode2 = 0x04;  // ", DR timed out" puts a comma in the mode text
  const std::vector<TrackPoint> points = Recorded(records);
  // Rows end in CR LF, so splitting on CR LF yields the header, three rows and one empty piece
  // after the last row.
  const std::vector<std::string> lines = Split(CsvText(points), "\r\n");
  ASSERT_EQ(lines.size(), 5u);  // header, three rows, nothing after the last CR LF
  EXPECT_EQ(lines[0],
            "UTC time,latitude,longitude,height,speed,heading,HDOP,fix mode,satellites used");
  EXPECT_EQ(lines[4], "");
  const std::vector<std::string> first = Split(lines[1], ",");
  ASSERT_EQ(first.size(), 9u) << lines[1];
  // The first fix of the loop is at 23:49:46.00 UTC, written with hundredths and a Z suffix.
  EXPECT_EQ(first[0], "2007-01-17T23:49:46.00Z");
  EXPECT_NEAR(std::stod(first[1]), points[0].fix.latitude, 1e-9);
  EXPECT_NEAR(std::stod(first[2]), points[0].fix.longitude, 1e-9);
  // A southern latitude must stay negative in the output.
  EXPECT_LT(std::stod(first[1]), 0);
  EXPECT_NEAR(std::stod(first[3]), points[0].fix.height, 0.005);
  EXPECT_NEAR(std::stod(first[4]), points[0].fix.speed, 0.0005);
  EXPECT_NEAR(std::stod(first[5]), points[0].fix.heading, 0.05);
  // HDOP has one decimal and the fix mode is text, "3D+DGPS" for the loop's first record.
  EXPECT_EQ(first[6], "1.0");
  EXPECT_EQ(first[7], "3D+DGPS");
  EXPECT_EQ(first[8], "5");
  // Searched on the raw line because splitting on commas would cut the quoted mode field in two.
  EXPECT_NE(lines[2].find(",\"3D, DR timed out\",5"), std::string::npos) << lines[2];
}

TEST(TrackFiles, GpxAndKmlHoldEveryFixInOrder) {
  const std::vector<TrackPoint> points = Recorded(NavigationLoop(48.1, 11.5, 4));
  const std::string gpx = GpxText(points);
  const std::string kml = KmlText(points);
  EXPECT_EQ(gpx.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\"", 0), 0u);
  EXPECT_NE(gpx.find("xmlns=\"http://www.topografix.com/GPX/1/1\""), std::string::npos);
  EXPECT_NE(kml.find("<kml xmlns=\"http://www.opengis.net/kml/2.2\">"), std::string::npos);
  // Splitting on "<trkpt " gives one more piece than there are elements, so this asserts exactly
  // one trkpt per fix.
  EXPECT_EQ(Split(gpx, "<trkpt ").size(), points.size() + 1);
  // Each search starts where the last match was found, so the points must appear in recording
  // order, not just somewhere.
  size_t gpxAt = 0, kmlAt = 0;
  for (const TrackPoint& p : points) {
    std::ostringstream coordinates;
    char lat[32], lon[32];
    std::snprintf(lat, sizeof lat, "%.9f", p.fix.latitude);
    std::snprintf(lon, sizeof lon, "%.9f", p.fix.longitude);
    gpxAt = gpx.find(std::string("<trkpt lat=\"") + lat + "\" lon=\"" + lon + "\">", gpxAt);
    ASSERT_NE(gpxAt, std::string::npos) << lat << " " << lon;
    // KML writes coordinates as lon,lat,height, the reverse of GPX's lat/lon attributes.
    kmlAt = kml.find(std::string(lon) + "," + lat + ",", kmlAt);
    ASSERT_NE(kmlAt, std::string::npos) << lat << " " << lon;
  }
  EXPECT_NE(gpx.find("<time>2007-01-17T23:49:46.00Z</time>"), std::string::npos);
  EXPECT_NE(gpx.find("<fix>dgps</fix>"), std::string::npos);
  EXPECT_NE(gpx.find("<fix>3d</fix>"), std::string::npos);
  EXPECT_NE(gpx.find("<hdop>1.0</hdop>"), std::string::npos);
  // With four fixes one second apart, the KML time span runs from the first fix, 46.00, to the
  // last, 49.00.
  EXPECT_NE(kml.find("<begin>2007-01-17T23:49:46.00Z</begin><end>2007-01-17T23:49:49.00Z</end>"),
            std::string::npos);
}

TEST(TrackFiles, ALeapSecondIsWrittenAsEachFormatAllows) {
  std::vector<MessageRecord> records = NavigationLoop(48.1, 11.5, 1);
  records[0].navigation.week = 1930;
  records[0].navigation.tow = 1750;  // 2016-12-31 23:59:60.50 UTC
  const std::vector<TrackPoint> points = Recorded(records);
  // CSV keeps second 60 as recorded, while GPX and KML write 23:59:59.99 instead.
  EXPECT_NE(CsvText(points).find("\r\n2016-12-31T23:59:60.50Z,"), std::string::npos);
  EXPECT_NE(GpxText(points).find("<time>2016-12-31T23:59:59.99Z</time>"), std::string::npos);
  EXPECT_NE(KmlText(points).find("<begin>2016-12-31T23:59:59.99Z</begin>"), std::string::npos);
}

TEST(TrackFiles, NumbersUseAPointWhateverTheLocale) {
  CommaLocale comma;
  // The comma-decimal locale is built on the fly, so the test is skipped where that is not
  // possible.
  if (!comma.active()) GTEST_SKIP() << "localedef cannot build a test locale here";
  const std::vector<TrackPoint> points = Recorded(NavigationLoop(48.1, 11.5, 2));
  for (const std::string& row : Split(CsvText(points), "\r\n")) {
    if (!row.empty()) {
      // Nine fields per row means no number picked up a comma decimal mark from the locale.
      EXPECT_EQ(Split(row, ",").size(), 9u) << row;
    }
  }
  EXPECT_EQ(GpxText(points).find(','), std::string::npos);
  EXPECT_NE(GpxText(points).find("<hdop>1.0</hdop>"), std::string::npos);
  // Three numbers per coordinate line: lon,lat,height.
  const std::string kml = KmlText(points);
  // 14 is the length of "<coordinates>\n", so begin is the start of the first coordinate line.
  const size_t begin = kml.find("<coordinates>\n") + 14;
  const std::string line = kml.substr(begin, kml.find('\n', begin) - begin);
  EXPECT_EQ(Split(line, ",").size(), 3u) << line;
  EXPECT_NE(line.find('.'), std::string::npos);
}

// Writes use temporary files whose names contain ".tmp-". Finding one afterwards means a write
// left it behind.
bool NoTemporaryFilesIn(const std::string& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().filename().string().find(".tmp-") != std::string::npos) return false;
  }
  return true;
}

TEST(TrackFiles, WritesEachFormatAndReplacesAnOldFile) {
  TempDir dir;
  const std::vector<TrackPoint> points = Recorded(NavigationLoop(48.1, 11.5, 3));
  const struct {
    const char* name;
    TrackFormat format;
    std::string text;
  } cases[] = {
      {"t.gpx", TrackFormat::kGpx, GpxText(points)},
      {"t.kml", TrackFormat::kKml, KmlText(points)},
      {"t.csv", TrackFormat::kCsv, CsvText(points)},
  };
  for (const auto& c : cases) {
    const std::string path = dir.Write(c.name, "old contents");
    // A mode other than the usual default makes the check below show the replacement kept the old
    // file's permissions.
    chmod(path.c_str(), 0640);
    EXPECT_EQ(WriteTrackFile(path, c.format, points), "");
    EXPECT_EQ(TempDir::Read(path), c.text);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << c.name;
  }
  // A link is followed: the file it names gets the track, the link stays.
  const std::string target = dir.Write("real.csv", "old");
  const std::string link = dir.File("link.csv");
  // link.csv points at real.csv, so the write must land in the target and leave the link in place.
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  EXPECT_EQ(WriteTrackFile(link, TrackFormat::kCsv, points), "");
  EXPECT_EQ(TempDir::Read(target), CsvText(points));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_TRUE(NoTemporaryFilesIn(dir.path()));
}

TEST(TrackFiles, AFailedWriteNamesTheFileAndTheReason) {
  TempDir dir;
  const std::vector<TrackPoint> points = Recorded(NavigationLoop(48.1, 11.5, 3));
  // A directory named like a track file makes the write fail with EISDIR.
  std::filesystem::create_directory(dir.File("folder.gpx"));
  const struct {
    std::string path;
    int error;
  } cases[] = {
      {dir.File("missing/t.gpx"), ENOENT},
      {dir.File("folder.gpx"), EISDIR},
  };
  for (const auto& c : cases) {
    // The error text is the path, a colon and the strerror text for the errno.
    EXPECT_EQ(WriteTrackFile(c.path, TrackFormat::kGpx, points),
              c.path + ": " + std::strerror(c.error));
  }
  // A failed write must not remove or replace what is already at the path.
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.gpx")));
  EXPECT_TRUE(NoTemporaryFilesIn(dir.path()));
}

TEST(TrackFiles, AWriteCutShortLeavesTheOldFileWhole) {
  TempDir dir;
  const std::string path = dir.Write("t.gpx", "the old track");
  const std::vector<TrackPoint> points = Recorded(NavigationLoop(48.1, 11.5, 50));
  // The track must be larger than the 4096-byte limit so the write fails part way rather than
  // before starting.
  ASSERT_GT(GpxText(points).size(), 4096u);

  // A file size limit makes the write fail part way, like a full disk.
  struct rlimit previous;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  // With SIGXFSZ ignored, going over the size limit makes the write fail with EFBIG instead of
  // ending the process.
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = previous;
  limit.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const std::string message = WriteTrackFile(path, TrackFormat::kGpx, points);
  // The old limit and handler are restored before any check, so a failing assertion cannot leave
  // the limit in place for later tests.
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, handler);

  EXPECT_EQ(message, path + ": " + std::strerror(EFBIG));
  // The old content must survive the failed write unchanged.
  EXPECT_EQ(TempDir::Read(path), "the old track");
  EXPECT_TRUE(NoTemporaryFilesIn(dir.path()));
}

TEST(TrackFiles, GpsbabelReadsGpxAndKmlBackWithTheSamePoints) {
  ASSERT_TRUE(GpsbabelInstalled()) << "gpsbabel is missing; scripts/setup.sh installs it";
  TempDir dir;
  // A southern, eastern track of 40 fixes; all 40 must be recorded for the point-by-point
  // comparison below.
  const std::vector<TrackPoint> points = Recorded(NavigationLoop(-41.29, 174.78, 40));
  ASSERT_EQ(points.size(), 40u);
  const struct {
    const char* name;
    TrackFormat format;
    const char* babelFormat;
  } cases[] = {
      {"t.gpx", TrackFormat::kGpx, "gpx"},
      {"t.kml", TrackFormat::kKml, "kml"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.File(c.name);
    ASSERT_EQ(WriteTrackFile(path, c.format, points), "");
    const BabelResult read = ReadWithGpsbabel(c.babelFormat, path);
    EXPECT_TRUE(read.ran) << read.errors;
    EXPECT_EQ(read.errors, "") << c.name;
    ASSERT_EQ(read.points.size(), points.size()) << c.name;
    for (size_t i = 0; i < points.size(); ++i) {
      // 1e-7 degrees allows for rounding in gpsbabel's reading while still catching swapped or
      // shifted points.
      EXPECT_NEAR(read.points[i].latitude, points[i].fix.latitude, 1e-7) << c.name << " " << i;
      EXPECT_NEAR(read.points[i].longitude, points[i].fix.longitude, 1e-7) << c.name << " " << i;
    }
  }
}

}  // namespace
