// An independent NMEA reader takes the generated stream: every sentence must pass its
// checksum test and every fix come back where the program put it.
#include <gtest/gtest.h>

#include <fstream>

#include "gpsbabel_reader.h"
#include "navigation_track.h"
#include "platform/nmea_tcp_server.h"
#include "protocol/demo_capture.h"
#include "protocol/dispatch.h"
#include "protocol/frame_receiver.h"
#include "protocol/navigation_fix.h"
#include "protocol/nmea_output.h"
#include "protocol/nmea_sentences.h"
#include "protocol/receive_hooks.h"
#include "tcp_test_client.h"
#include "temp_dir.h"

namespace {

// Fixes round a circle for each place are written as sentences, with a tracker record's GSV
// sentences between them, and read back by gpsbabel. The point count must equal the number of
// navigation records, so the GSV sentences add no points.
TEST(NmeaGpsbabel, ReadsTheStreamBackToTheSentencesPrecision) {
  ASSERT_TRUE(GpsbabelInstalled()) << "gpsbabel is missing; scripts/setup.sh installs it";
  // The places cover all four hemisphere pairs, plus a point near 0,0 whose degree digits are all
  // zero.
  const struct {
    double latitude, longitude;
  } places[] = {{48.117, 11.517}, {-33.86, 151.21}, {40.71, -74.0}, {-22.9, -43.2}, {0.004, 0.006}};
  for (const auto& place : places) {
    const std::vector<MessageRecord> records = NavigationLoop(place.latitude, place.longitude, 30);
    TempDir dir;
    std::string stream;
    // A record of type 4 gives GSV sentences only, which tests that the reader passes over
    // sentences that carry no position.
    MessageRecord tracker;
    tracker.type = 4;
    tracker.tracker.channels[0] = {7, 40, 90, 0, {}, 41};
    for (const MessageRecord& r : records) {
      // Generation 2 is used for the sentences here and for the expected fixes below, so the two
      // sides decode the mode bytes the same way.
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
    // The tolerance is half a unit in the fifth minute decimal, about 8.3e-8 degrees, plus 1e-9
    // for floating-point error.
    for (size_t i = 0; i < records.size(); ++i) {
      const NavigationFix fix = NavigationFixFrom(records[i].navigation, 2);
      EXPECT_NEAR(read.points[i].latitude, fix.latitude, precision) << i;
      EXPECT_NEAR(read.points[i].longitude, fix.longitude, precision) << i;
    }
  }
}

// The demo capture goes the whole way: frames decoded, sentences built, served on
// loopback, read by a client and handed to gpsbabel.
class StreamingSink : public FrameSink {
 public:
  // Frames are decoded one after another into the same record, program state and hooks, so
  // anything that carries over between frames is kept.
  explicit StreamingSink(NmeaTcpServer& server) : server_(server) {}
  void OnChunk() override {}
  // The sentences for each frame go to the server right away; only records of type 2 add a fix, in
  // arrival order.
  void OnFrame(const uint8_t* payload, int n) override {
    DispatchBinary(record_, payload, n, nullptr, state_, hooks_);
    server_.Send(NmeaSentencesFor(record_, 2));
    if (record_.type == 2) fixes.push_back(NavigationFixFrom(record_.navigation, 2));
  }
  // In binary mode the stray text lines of the capture are not passed on.
  void OnLine(const uint8_t*, int) override {}
  void OnChecksumError() override {}

  // Kept public so the test can match the fixes in order against the points gpsbabel reads.
  std::vector<NavigationFix> fixes;

 private:
  NmeaTcpServer& server_;
  MessageRecord record_;
  ProgramState state_;
  NullReceiveHooks hooks_;
};

TEST(NmeaGpsbabel, TheDemoCaptureStreamedOverTcpReadsBack) {
  ASSERT_TRUE(GpsbabelInstalled()) << "gpsbabel is missing; scripts/setup.sh installs it";
  NmeaTcpServer server;
  // Port 0 lets the system choose a free port, which Port() then gives to the client.
  ASSERT_EQ(server.Start("127.0.0.1", 0), "");
  NmeaTestClient client(server.Port());
  // The server must have accepted the client before any sentences are sent, or the first ones
  // would reach no one.
  ASSERT_TRUE(PumpServerUntil(server, [&] { return server.ClientCount() == 1; }));

  StreamingSink sink(server);
  const std::vector<uint8_t> capture = MakeDemoCapture();
  FrameReceiver().Receive(capture.data(), capture.size(), sink);
  ASSERT_FALSE(sink.fixes.empty());
  const NmeaClientStats stats = server.Clients().at(0);
  // The statistics are taken after all frames are sent, so sent plus queued bytes is the whole
  // stream the client must receive.
  ASSERT_TRUE(client.ReadUntil(server, stats.sentBytes + stats.queuedBytes));
  EXPECT_EQ(stats.droppedSentences, 0u);

  size_t sentences = 0;
  // Each sentence runs up to and including its CRLF; a missing CRLF means a sentence was cut off,
  // and the loop stops there.
  for (size_t from = 0; from < client.received.size(); ++sentences) {
    const size_t end = client.received.find("\r\n", from);
    ASSERT_NE(end, std::string::npos);
    EXPECT_TRUE(NmeaChecksumValid(client.received.data() + from, end + 2 - from))
        << client.received.substr(from, end - from);
    from = end + 2;
  }
  // A navigation record gives four sentences (GGA, RMC, GSA, VTG), so at least four are expected
  // per fix.
  EXPECT_GE(sentences, sink.fixes.size() * 4);

  TempDir dir;
  const BabelResult read = ReadWithGpsbabel("nmea", dir.Write("demo.nmea", client.received));
  EXPECT_EQ(read.errors, "");
  size_t withFix = 0;
  // Fixes of kind kNone carry empty position fields, so gpsbabel makes no point from them and they
  // are left out of the count.
  for (const NavigationFix& fix : sink.fixes) withFix += fix.kind != FixKind::kNone;
  ASSERT_EQ(read.points.size(), withFix);
  const double precision = 0.5e-5 / 60 + 1e-9;
  size_t i = 0;
  // Points are matched to fixes in order, skipping the fixes without a position, just as they were
  // counted.
  for (const NavigationFix& fix : sink.fixes) {
    if (fix.kind == FixKind::kNone) continue;
    EXPECT_NEAR(read.points[i].latitude, fix.latitude, precision) << i;
    EXPECT_NEAR(read.points[i].longitude, fix.longitude, precision) << i;
    ++i;
  }
}

}  // namespace
