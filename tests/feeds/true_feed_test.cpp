#include "feeds/true_feed.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "feed_fixture.h"

namespace {

MessageRecord Measured(int type, uint16_t week, uint32_t tow) {
  MessageRecord r;
  r.type = static_cast<MessageId>(type);
  if (type <= 2) {
    r.navigation.week = week;
    r.navigation.tow = tow;
  } else {
    r.tracker.week = week;
    r.tracker.tow = tow;
  }
  return r;
}

struct TruthRun : FeedFixture {
  CTrueFeed feed{core->context};
  explicit TruthRun(const std::string& content, const std::string& baseTow = "0") {
    profile.WriteText("Data Sources", "TrueFileName", dir.Write("truth.pos", content));
    profile.WriteText("Data Sources", "TrueWeekNo", "1200");
    profile.WriteText("Data Sources", "TrueTOW", baseTow);
    EXPECT_EQ(feed.Open(), 1);
  }
  // The time of week of the truth record matched to a measured navigation record.
  long Match(int type, uint32_t tow, uint16_t week = 1200) {
    const MessageRecord* t = feed.MatchTrue(Measured(type, week, tow));
    return t ? static_cast<long>(t->Week() == week ? t->Tow() : 1000000000 + t->Tow()) : -1;
  }
};

TEST(TrueFeed, EachSecondPairsWithItsTruth) {
  TruthRun run("0,1,2,3,0,0,0\n1,1,2,3,0,0,0\n2,1,2,3,0,0,0\n");
  EXPECT_EQ(run.Match(2, 0), 0);
  EXPECT_EQ(run.Match(2, 100), 100);
  EXPECT_EQ(run.Match(2, 200), 200);
  EXPECT_EQ(run.Match(2, 300), -1);  // end of the file
}

TEST(TrueFeed, TruthBehindIsDroppedTruthAheadWaits) {
  TruthRun run("0,0,0,0,0,0,0\n3,0,0,0,0,0,0\n30,0,0,0,0,0,0\n31,0,0,0,0,0,0\n");
  EXPECT_EQ(run.Match(2, 250), 300);   // 0 s is behind and dropped; 3 s lies 0.5 s ahead
  EXPECT_EQ(run.Match(2, 1000), -1);   // 30 s is 20 s ahead: kept
  EXPECT_EQ(run.Match(2, 2950), 3000); // and used once the measured data reaches it
  EXPECT_EQ(run.Match(2, 3100), 3100);
}

// The simulator writes its truth file while the program reads it: a line is taken once
// it is whole, and lines added after the reader reached the end are read too.
TEST(TrueFeed, AGrowingTruthFileIsFollowed) {
  TruthRun run("0,1,2,3,0,0,0\n1,1,2");
  const std::string path = run.profile.GetText("Data Sources", "TrueFileName", "");
  EXPECT_EQ(run.Match(2, 0), 0);
  EXPECT_EQ(run.Match(2, 100), -1);  // its line is not finished yet
  std::FILE* file = std::fopen(path.c_str(), "a");
  ASSERT_NE(file, nullptr);
  std::fputs(",3,0,0,0\n2,1,2,3,0,0,0\n", file);
  std::fflush(file);
  EXPECT_EQ(run.Match(2, 100), 100);
  EXPECT_EQ(run.Match(2, 200), 200);
  EXPECT_EQ(run.Match(2, 300), -1);
  std::fputs("3,1,2,3,0,0,0\n", file);
  std::fclose(file);
  EXPECT_EQ(run.Match(2, 300), 300);
}

TEST(TrueFeed, NineSecondsAheadStillMatches) {
  TruthRun run("9,0,0,0,0,0,0\n");
  EXPECT_EQ(run.Match(2, 0), 900);
}

TEST(TrueFeed, PositionTruthWaitsForItsNavigationRecord) {
  // A positions-only truth file against a receiver that sends a tracker record beside
  // each navigation record, in either order and with the tracker a little later.
  TruthRun run("0,0,0,0,0,0,0\n1,0,0,0,0,0,0\n2,0,0,0,0,0,0\n3,0,0,0,0,0,0\n");
  struct Step {
    int type;
    uint32_t tow;
    long expected;
  } steps[] = {
      {4, 0, -1},    {2, 0, 0},    {4, 100, -1}, {2, 100, 100},
      {2, 200, 200}, {4, 200, -1}, {4, 350, -1}, {2, 300, 300},
  };
  for (const Step& s : steps) EXPECT_EQ(run.Match(s.type, s.tow), s.expected) << s.tow;
}

TEST(TrueFeed, TruthOfAnotherTypeGoesOnceTheMeasuredDataIsPastIt) {
  // A tracker record 10 s after a position truth means its navigation record has gone.
  TruthRun run("0,0,0,0,0,0,0\n5,0,0,0,0,0,0\n20,0,0,0,0,0,0\n");
  EXPECT_EQ(run.Match(4, 1000), -1);  // 0 s dropped, 5 s still near enough to wait
  EXPECT_EQ(run.Match(2, 500), 500);
  EXPECT_EQ(run.Match(4, 3000), -1);  // 20 s dropped, and the file ends
  EXPECT_EQ(run.Match(2, 2000), -1);
}

TEST(TrueFeed, TruthWithoutTimeOfAnotherTypeIsDropped) {
  // A command acknowledgement has no time that would ever let it go stale.
  TruthRun run("5,b,80\n0,0,0,0,0,0,0\n");
  EXPECT_EQ(run.Match(2, 0), 0);
}

TEST(TrueFeed, RecordsWithoutTimeNeverStopPairing) {
  // A truth tracker record (week 1200, time 0) written as a message line.
  TruthRun run("a,4,4,B0,0,0,0,0\n");
  // A raw track measurement pairs by type with a tracker truth but has no time to
  // compare: nothing matches and the truth record waits.
  EXPECT_EQ(run.Match(5, 0), -1);
  EXPECT_EQ(run.Match(4, 0), 0);
}

TEST(TrueFeed, DifferentWeeksCompareByFullTime) {
  TruthRun run("1,0,0,0,0,0,0\n");
  // Measured at the very end of week 1199, truth 1 s into week 1200: 1.x s ahead.
  EXPECT_EQ(run.Match(2, 60479950, 1199), 1000000000 + 100);
}

TEST(TrueFeed, TruthCarriedIntoTheNextWeekKeepsItsSecond) {
  // Based on the last second of week 1200: one and two seconds later are the first two
  // seconds of week 1201.
  TruthRun run("1,0,0,0,0,0,0\n2,0,0,0,0,0,0\n", "60479900");
  EXPECT_EQ(run.Match(2, 0, 1201), 0);
  EXPECT_EQ(run.Match(2, 100, 1201), 100);
}

TEST(TrueFeed, MissingTruthFileStillOpens) {
  FeedFixture fx;
  fx.profile.WriteText("Data Sources", "TrueFileName", fx.dir.File("none.pos"));
  CTrueFeed feed(fx.core->context);
  EXPECT_EQ(feed.Open(), 1);
  ASSERT_EQ(fx.services.boxes.size(), 1u);
  EXPECT_EQ(feed.MatchTrue(Measured(2, 0, 0)), nullptr);
}

}  // namespace
