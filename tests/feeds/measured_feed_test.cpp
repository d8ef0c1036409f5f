/*
 * Tests CMeasuredFeed, which picks its source from the Data Sources settings, opens it and hands
 * each record on to logging, taps and views. The tests check which source each setting gives, and
 * that an unknown kind or a missing file is refused with a box. They also check that pausing keeps
 * logging and taps running while views hear nothing, and that the record the views receive matches
 * each incoming record byte for byte.
 */
#include "feeds/measured_feed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "feed_fixture.h"
#include "feeds/binary_file_source.h"
#include "feeds/random_source.h"
#include "feeds/text_file_source.h"
#include "protocol/dispatch.h"
#include "protocol/outgoing_frame.h"
#include "protocol/receiver_message_encoder.h"
#include "same_record.h"

namespace {

// Wraps a payload in the wire framing so it can be written into a binary source file.
std::string Frame(const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> f = FrameBytes(payload);
  return std::string(f.begin(), f.end());
}

TEST(MeasuredFeed, ChoosesItsSourceFromTheSettings) {
  struct Case {
    int dataSource;
    int measSource;
    const char* type;
    const char* expected;
  } cases[] = {
      {0, 0, "CSV", "random"}, {1, 0, "CSV", "text"},      {1, 0, "csv", "binary"},
      {1, 0, "Hex", "binary"}, {1, 0, "Binary", "binary"},
  };
  for (const Case& c : cases) {
    FeedFixture fx;
    std::string path = fx.dir.Write("data", "; nothing\n10,1,2,3,0,0,0\n11,1,2,3,0,0,0\n");
    fx.UseFile(path, c.type);
    fx.profile.WriteInt("Data Sources", "DataSource", c.dataSource);
    fx.profile.WriteInt("Data Sources", "MeasSource", c.measSource);
    CMeasuredFeed feed(fx.core->context);
    ASSERT_EQ(feed.Open(), 1) << c.type;
    std::string kind = dynamic_cast<CRandomSource*>(feed.source.get())       ? "random"
                       : dynamic_cast<CTextFileSource*>(feed.source.get())   ? "text"
                       : dynamic_cast<CBinaryFileSource*>(feed.source.get()) ? "binary"
                                                                             : "?";
    EXPECT_EQ(kind, c.expected) << c.dataSource << " " << c.type;
    // Opening updates the title once.
    EXPECT_EQ(fx.services.titleUpdates, 1);
  }
}

TEST(MeasuredFeed, UnknownSourceKindIsRefused) {
  FeedFixture fx;
  // MeasSource 2 is neither of the accepted kinds.
  fx.profile.WriteInt("Data Sources", "MeasSource", 2);
  CMeasuredFeed feed(fx.core->context);
  EXPECT_EQ(feed.Open(), 0);
  EXPECT_EQ(feed.source, nullptr);
  ASSERT_EQ(fx.services.boxes.size(), 1u);
  EXPECT_EQ(fx.services.boxes[0].text, "Error: for measured data, check either file or serial");
}

TEST(MeasuredFeed, MissingFileLeavesTheFeedClosed) {
  FeedFixture fx;
  fx.UseFile(fx.dir.File("absent.bin"), "Binary");
  CMeasuredFeed feed(fx.core->context);
  EXPECT_EQ(feed.Open(), 0);
  EXPECT_EQ(feed.source, nullptr);
  ASSERT_EQ(fx.services.boxes.size(), 1u);
  EXPECT_EQ(fx.services.boxes[0].text,
            "Source file could not be opened: " + fx.dir.File("absent.bin"));
  // A failed open leaves no timer running.
  EXPECT_TRUE(fx.timers.active.empty());
}

TEST(MeasuredFeed, PausedFeedStillLogsButTellsNoView) {
  FeedFixture fx;
  std::string log = fx.dir.File("out.gps");
  ASSERT_TRUE(fx.core->log.OpenPath(log, false));
  NavigationSection nav{};
  nav.id = 2;
  nav.week = 1200;
  std::string bytes = Frame(EncodeNavigation(nav)) + Frame(EncodeNavigation(nav));
  fx.UseFile(fx.dir.Write("nav.bin", bytes), "Binary");
  CMeasuredFeed feed(fx.core->context);
  ASSERT_EQ(feed.Open(), 1);
  // While paused, the pacing tick still reads both frames: they reach the log and one
  // data-activity notification goes out, but no new-record notification does.
  feed.SetPaused(1);
  ASSERT_TRUE(fx.timers.FireKind(kTimerPacing));
  EXPECT_TRUE(fx.NewRecordTypes().empty());
  EXPECT_EQ(fx.services.CountNotifications(kDataActivity), 1);
  fx.core->log.CloseHeadless(false);
  std::string text = TempDir::Read(log);
  // Two lines, one per record, and the first begins with record type 2.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
  EXPECT_EQ(text.rfind("2,", 0), 0u) << text;
}

TEST(MeasuredFeed, TapsSeeEveryRecordPausedOrNot) {
  FeedFixture fx;
  NavigationSection nav{};
  nav.id = 2;
  nav.week = 1200;
  std::string bytes = Frame(EncodeNavigation(nav)) + Frame(EncodeNavigation(nav));
  fx.UseFile(fx.dir.Write("nav.bin", bytes), "Binary");
  std::vector<int> seen;
  const int tap = fx.core->recordTaps.Add(
      [&seen](const MessageRecord& record, const ProgramState&) { seen.push_back(record.type); });
  CMeasuredFeed feed(fx.core->context);
  ASSERT_EQ(feed.Open(), 1);
  feed.SetPaused(1);
  ASSERT_TRUE(fx.timers.FireKind(kTimerPacing));
  EXPECT_EQ(seen, (std::vector<int>{2, 2}));
  // A removed tap hears nothing more.
  fx.core->recordTaps.Remove(tap);
  // Taking the feed's own record again runs the taps; the removed tap must not hear it.
  feed.TakeRecord(&feed.record);
  EXPECT_EQ(seen.size(), 2u);
}

// The views read the feed's own copy: after records of every kind, one after another, it
// holds each incoming record byte for byte when the document is told.
TEST(MeasuredFeed, ViewsSeeEachRecordExactlyAsTaken) {
  FeedFixture fx;
  CMeasuredFeed feed(fx.core->context);
  // A fixed seed makes the random payloads the same on every run.
  std::mt19937 random(11);
  std::vector<MessageRecord> incoming;
  for (int id : {2, 4, 13, 2, 19, 255, 28, 30, 4, 0, 7}) {
    MessageRecord record;
    std::vector<uint8_t> payload(255);
    for (uint8_t& b : payload) b = static_cast<uint8_t>(random());
    payload[0] = static_cast<uint8_t>(id);
    // The 255 entry is built from a text line through the text dispatcher instead of the binary
    // one.
    if (id == 255) {
      const uint8_t line[] = "$GPGSA,1\r\n";
      DispatchText(record, line, sizeof line - 1, fx.core->state, fx.core->hooks);
    } else {
      DispatchBinary(record, payload.data(), 255, nullptr, fx.core->state, fx.core->hooks);
    }
    incoming.push_back(record);
  }
  size_t at = 0;
  // at is moved on by the loop below, so each notification is checked against the record being
  // taken at that moment.
  fx.services.onNotify = [&](int code, const MessageRecord* seen) {
    if (code != kNewRecord) return;
    // Views get a pointer to the feed's own copy, not to the caller's record.
    ASSERT_EQ(seen, &feed.record);
    EXPECT_EQ(FirstDifference(*seen, incoming[at]), "") << "record " << at;
  };
  for (at = 0; at < incoming.size(); ++at) ASSERT_EQ(feed.TakeRecord(&incoming[at]), 1);
  EXPECT_EQ(fx.services.CountNotifications(kNewRecord), static_cast<int>(incoming.size()));
}

}  // namespace
