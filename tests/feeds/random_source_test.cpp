/*
 * Tests the random source through a feed opened with DataSource 0, where each pacing tick yields
 * four records of types 4, 2, 255 and 5 from a fixed stream. The tests check the first ticks'
 * values, agreement between the tracked channels and the fix list over 21 ticks, equal output for
 * two runs, and that the stream carries on across a restart.
 */
#include "feeds/random_source.h"

#include <gtest/gtest.h>

#include "feed_fixture.h"
#include "feeds/measured_feed.h"

namespace {

// Open is checked with EXPECT, so a failed open is reported while the fixture is still built.
struct RandomRun : FeedFixture {
  CMeasuredFeed feed{core->context};
  RandomRun() {
    profile.WriteInt("Data Sources", "DataSource", 0);
    EXPECT_EQ(feed.Open(), 1);
  }
  // A single pacing tick; the test fails if no pacing timer is active.
  void Tick() { ASSERT_TRUE(timers.FireKind(kTimerPacing)); }
  // New-record notifications in arrival order, four per tick.
  std::vector<MessageRecord> Records() const {
    std::vector<MessageRecord> out;
    for (const auto& n : services.notifications)
      if (n.code == kNewRecord) out.push_back(n.record);
    return out;
  }
};

TEST(RandomSource, FirstTicksFollowTheFixedStream) {
  RandomRun run;
  EXPECT_EQ(run.timers.active[run.timers.Find(kTimerPacing)].periodMs, 1000);
  run.Tick();
  std::vector<MessageRecord> r = run.Records();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].type, 4);
  EXPECT_EQ(r[1].type, 2);
  EXPECT_EQ(r[2].type, 255);
  EXPECT_EQ(r[3].type, 5);
  EXPECT_EQ(r[0].tracker.week, 1);
  // tow goes from 60 on the first tick to 110 on the second, 50 per tick.
  EXPECT_EQ(r[0].tracker.tow, 60u);
  EXPECT_EQ(r[0].tracker.channelCount, 12);
  EXPECT_EQ(r[1].navigation.tow, 60u);
  // packetCount counts ticks, not records.
  EXPECT_EQ(run.core->state.packetCount, 1);
  EXPECT_EQ(run.services.CountNotifications(kDataActivity), 4);
  // The raw track record takes its fixed values in field order.
  EXPECT_EQ(r[3].rawTrack.at1, 1);
  EXPECT_EQ(r[3].rawTrack.at33, 11);
  EXPECT_EQ(r[3].rawTrack.at49, 15);
  EXPECT_EQ(std::string(run.core->state.AsciiText),
            "Data packet for randomly generated debug data (1).\nNewline1 (1)\nNewline2 (1)");
  run.Tick();
  EXPECT_EQ(run.Records()[4].tracker.tow, 110u);
  EXPECT_EQ(run.core->state.packetCount, 2);
}

TEST(RandomSource, ChannelsAndFixListAgree) {
  RandomRun run;
  for (int tick = 1; tick <= 21; ++tick) run.Tick();
  std::vector<MessageRecord> r = run.Records();
  // The channel count starts at 12 and drops by one every five ticks, reaching 8 on tick 21.
  const int expectedCounts[] = {12, 12, 12, 12, 12, 11, 11, 11, 11, 11, 10, 10, 10, 10, 10, 9, 9, 9, 9, 9, 8};
  for (int tick = 0; tick < 21; ++tick) {
    const MessageRecord& tracker = r[tick * 4];
    const MessageRecord& nav = r[tick * 4 + 1];
    EXPECT_EQ(tracker.tracker.channelCount, expectedCounts[tick]) << "tick " << tick + 1;
    int inFix = 0;
    for (int c = 0; c < tracker.tracker.channelCount; ++c) {
      const TrackerChannel& ch = tracker.tracker.channels[c];
      EXPECT_GE(ch.azimuth, 1);
      EXPECT_LE(ch.azimuth, 240);
      EXPECT_GE(ch.elevation, 1);
      EXPECT_LE(ch.elevation, 240);
      // Channels in state 0 carry all-zero signal values and stay out of the fix; the others
      // appear in the fix list in channel order.
      if (ch.state == 0) {
        for (uint8_t s : ch.cno) EXPECT_EQ(s, 0);
        continue;
      }
      ASSERT_LT(inFix, 12);
      EXPECT_EQ(nav.navigation.satellites[inFix++], ch.satellite);
      for (uint8_t s : ch.cno) {
        EXPECT_GE(s, 1);
        EXPECT_LE(s, 60);
      }
    }
    EXPECT_EQ(nav.navigation.satellitesInFix, inFix);
    // x stays within 200 above its base value.
    EXPECT_GE(nav.navigation.x, -2689284);
    EXPECT_LT(nav.navigation.x, -2689284 + 200);
    EXPECT_LE(nav.navigation.Mode1, 5);
  }
}

TEST(RandomSource, EveryRunProducesTheSameData) {
  RandomRun a, b;
  for (int i = 0; i < 5; ++i) {
    a.Tick();
    b.Tick();
  }
  std::vector<MessageRecord> ra = a.Records(), rb = b.Records();
  ASSERT_EQ(ra.size(), rb.size());
  for (size_t i = 0; i < ra.size(); ++i) {
    EXPECT_EQ(ra[i].navigation.x, rb[i].navigation.x);
    EXPECT_EQ(ra[i].tracker.channels[3].cno[5], rb[i].tracker.channels[3].cno[5]);
  }
}

TEST(RandomSource, StreamCarriesOverARestart) {
  RandomRun run;
  run.Tick();
  run.feed.RestartSource();
  // A restart keeps a pacing timer running, and packetCount goes on from 1 to 2 rather than
  // starting over.
  EXPECT_NE(run.timers.Find(kTimerPacing), 0);
  run.Tick();
  EXPECT_EQ(run.core->state.packetCount, 2);
}

}  // namespace
