// An independent NMEA reader takes the generated stream: every sentence must pass its
// checksum test and every fix come back where the program put it.
#include <gtest/gtest.h>

#include <fstream>

#include "gpsbabel_reader.h"
#include "navigation_track.h"
#include "protocol/navigation_fix.h"
#include "protocol/nmea_output.h"
#include "protocol/nmea_sentences.h"
#include "temp_dir.h"

namespace {

TEST(NmeaGpsbabel, ReadsTheStreamBackToTheSentencesPrecision) {
  ASSERT_TRUE(GpsbabelInstalled()) << "gpsbabel is missing; scripts/setup.sh installs it";
  const struct {
    double latitude, longitude;
  } places[] = {{48.117, 11.517}, {-33.86, 151.21}, {40.71, -74.0}, {-22.9, -43.2}, {0.004, 0.006}};
  for (const auto& place : places) {
    const std::vector<MessageRecord> records = NavigationLoop(place.latitude, place.longitude, 30);
    TempDir dir;
    std::string stream;
    MessageRecord tracker;
    tracker.type = 4;
    tracker.tracker.channels[0] = {7, 40, 90, 0, {}, 41};
    for (const MessageRecord& r : records) {
      for (const std::string& s : NmeaSentencesFor(r, 2)) stream += s;
      for (const std::string& s : NmeaSentencesFor(tracker, 2)) stream += s;
    }
    const std::string path = dir.Write("stream.nmea", stream);
    const BabelResult read = ReadWithGpsbabel("nmea", path);
    EXPECT_TRUE(read.ran) << read.errors;
    EXPECT_EQ(read.errors, "");  // gpsbabel names every sentence with a bad checksum
    ASSERT_EQ(read.points.size(), records.size()) << place.latitude;
    // Five decimals of a minute, rounded.
    const double precision = 0.5e-5 / 60 + 1e-9;
    for (size_t i = 0; i < records.size(); ++i) {
      const NavigationFix fix = NavigationFixFrom(records[i].navigation, 2);
      EXPECT_NEAR(read.points[i].latitude, fix.latitude, precision) << i;
      EXPECT_NEAR(read.points[i].longitude, fix.longitude, precision) << i;
    }
  }
}

}  // namespace
