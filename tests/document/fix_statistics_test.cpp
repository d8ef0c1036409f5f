/*
 * Tests the fix statistics code: classifying a Mode1 byte, interpolated percentiles, north/east/up
 * offsets of a fix from a truth position, and the FixStatistics accumulator. The accumulator is
 * fed by MarkStart, AddEpoch and AddTruthPair, and is queried for time to first fix, per-class
 * counts, fix fraction, longest outage, precision over an optional time window, and accuracy
 * against truth. Every fix is built on the equator at longitude 0, so offsets go straight into the
 * ECEF coordinates.
 */
#include "document/fix_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "protocol/geodesy.h"

namespace {

// On the equator at longitude 0 north is ECEF +z, east +y and up +x, so the offsets of
// the fixes below are read off their coordinates without any rotation.
constexpr int32_t kEquator = 6378137;

// tow is in hundredths of a second, so time 131 becomes 13100. A nonzero week makes the record
// timed, which the untimed test below depends on.
NavigationSection FixAt(double time, uint8_t Mode1, int north = 0, int east = 0, int up = 0) {
  NavigationSection n{};
  n.id = 2;
  n.Mode1 = Mode1;
  n.week = 2000;
  n.tow = static_cast<uint32_t>(std::lround(time * 100));
  n.x = kEquator + up;
  n.y = east;
  n.z = north;
  return n;
}

// Truth sits on the equator at longitude 0 and zero height, with id 1 where built fixes use id 2.
NavigationSection Truth() {
  NavigationSection t{};
  t.id = 1;
  t.x = kEquator;
  return t;
}

TEST(ClassifyFixTest, ReadsTheFixTypeAndFlags) {
  struct Case {
    uint8_t Mode1;
    FixClass kind;
  };
  // Per these cases, the low three bits give the class: 3 or 5 is 2D, 4 or 6 is 3D, and anything
  // else is no fix. Bit 0x80 on a 2D or 3D type gives DGPS, but 0x80 alone is no fix. Any value
  // with 0x40 set is no fix, while bits 0x08 and 0x10 change nothing.
  const Case cases[] = {
      {0x00, FixClass::kNoFix}, {0x01, FixClass::kNoFix}, {0x02, FixClass::kNoFix},
      {0x03, FixClass::k2D},    {0x04, FixClass::k3D},    {0x05, FixClass::k2D},
      {0x06, FixClass::k3D},    {0x07, FixClass::kNoFix}, {0x44, FixClass::kNoFix},
      {0x84, FixClass::kDgps},  {0x85, FixClass::kDgps},  {0x80, FixClass::kNoFix},
      {0x14, FixClass::k3D},    {0x0C, FixClass::k3D},    {0xC4, FixClass::kNoFix},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyFix(c.Mode1), c.kind) << int{c.Mode1};
}

TEST(PercentileTest, InterpolatesBetweenSortedNeighbours) {
  struct Case {
    std::vector<double> values;
    double p;
    double expected;
  };
  // An empty input gives 0. Values are sorted and read at position p × (n − 1), interpolating
  // between neighbours. For example, 20 values at 0.95 give position 18.05, so 19 + 0.05 × (20 −
  // 19) = 19.05; {1, 2, 3, 4} at 0.5 gives position 1.5, so 2.5.
  const Case cases[] = {
      {{}, 0.5, 0},
      {{7}, 0.5, 7},
      {{7}, 0.95, 7},
      {{1, 2, 3, 4}, 0.5, 2.5},
      {{10, 0, 5}, 0.5, 5},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 0.95, 19.05},
      {{4, 1, 3, 2}, 1.0, 4},
      {{4, 1, 3, 2}, 0.0, 1},
  };
  for (const Case& c : cases) EXPECT_NEAR(Percentile(c.values, c.p), c.expected, 1e-9);
}

TEST(OffsetFromTruthTest, NorthEastUpOnTheEquator) {
  // On this frame, north 3, east −4 and up 2 go into z, y and x−a, and come back unchanged.
  const NorthEastUp e = OffsetFromTruth(FixAt(0, 4, 3, -4, 2), Truth());
  EXPECT_NEAR(e.north, 3, 1e-9);
  EXPECT_NEAR(e.east, -4, 1e-9);
  EXPECT_NEAR(e.up, 2, 1e-9);
}

// Time to first fix, counts and outages over sequences of starts and epochs.
struct Step {
  // A step is either a receiver start marker or an epoch at `time` seconds with the given Mode1.
  bool start;
  double time;
  uint8_t Mode1;
};
constexpr Step Start() {
  return {true, 0, 0};
}
constexpr Step Epoch(double t, uint8_t Mode1) {
  return {false, t, Mode1};
}

// Expected results: the times to first fix in start order, whether a start still awaits its first
// fix, counts per class, the fraction of epochs with a fix, and the longest outage in seconds.
struct SequenceCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<double> ttff;
  bool waiting;
  size_t none, twoD, threeD, dgps;
  double fraction;
  double longestOutage;
};

TEST(FixStatisticsTest, TimeToFirstFixCountsAndOutages) {
  const SequenceCase cases[] = {
      {"cold start, outage, restart",
       {Start(), Epoch(100, 0), Epoch(101, 0), Epoch(131, 4), Epoch(132, 4), Epoch(133, 0),
        Epoch(134, 0x44), Epoch(137, 4), Start(), Epoch(200, 0), Epoch(210, 0x84)},
       {31, 10},
       false,
       5,
       0,
       3,
       1,
       4.0 / 9,
       4},
      {"fix in the first epoch",
       {Start(), Epoch(50, 5), Epoch(51, 5)},
       {0},
       false,
       0,
       2,
       0,
       0,
       1,
       0},
      {"still waiting", {Start(), Epoch(10, 0), Epoch(11, 7)}, {}, true, 2, 0, 0, 0, 0, 0},
      {"ongoing outage counts up to the latest epoch",
       {Start(), Epoch(10, 4), Epoch(11, 0), Epoch(20, 0)},
       {0},
       false,
       2,
       0,
       1,
       0,
       1.0 / 3,
       9},
      {"no start marked: no time to first fix",
       {Epoch(10, 0), Epoch(12, 4)},
       {},
       false,
       1,
       0,
       1,
       0,
       0.5,
       0},
      {"receiver clock set back after a start",
       {Start(), Epoch(500, 0), Epoch(100, 0), Epoch(105, 6)},
       {5},
       false,
       2,
       0,
       1,
       0,
       1.0 / 3,
       0},
      {"three starts: last, best and mean",
       {Start(), Epoch(0, 0), Epoch(40, 4), Start(), Epoch(60, 0), Epoch(80, 4), Start(),
        Epoch(90, 0), Epoch(120, 3)},
       {40, 20, 30},
       false,
       3,
       1,
       2,
       0,
       0.5,
       0},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    FixStatistics stats;
    for (const Step& s : c.steps) {
      if (s.start) {
        stats.MarkStart();
      } else {
        stats.AddEpoch(FixAt(s.time, s.Mode1));
      }
    }
    EXPECT_EQ(stats.ttff().seconds, c.ttff);
    EXPECT_EQ(stats.ttff().waiting, c.waiting);
    EXPECT_EQ(stats.Count(FixClass::kNoFix), c.none);
    EXPECT_EQ(stats.Count(FixClass::k2D), c.twoD);
    EXPECT_EQ(stats.Count(FixClass::k3D), c.threeD);
    EXPECT_EQ(stats.Count(FixClass::kDgps), c.dgps);
    EXPECT_NEAR(stats.FixFraction(), c.fraction, 1e-12);
    EXPECT_NEAR(stats.LongestOutage(), c.longestOutage, 1e-9);
  }
}

TEST(FixStatisticsTest, LastBestAndMeanTimeToFirstFix) {
  // Last is the final entry, Best the smallest and Mean the average; an empty list gives a Mean of
  // 0.
  TimeToFirstFix t;
  t.seconds = {40, 20, 30};
  EXPECT_EQ(t.Last(), 30);
  EXPECT_EQ(t.Best(), 20);
  EXPECT_EQ(t.Mean(), 30);
  EXPECT_EQ(TimeToFirstFix().Mean(), 0);
}

TEST(FixStatisticsTest, UntimedRecordsCountButDoNotTime) {
  FixStatistics stats;
  stats.MarkStart();
  // A record with week and tow both zero counts as an epoch but neither starts nor ends the
  // timing. The first timed epoch, at 7, is itself a fix, so the time to first fix is 0.
  NavigationSection untimed = FixAt(0, 4);
  untimed.week = 0;
  untimed.tow = 0;
  stats.AddEpoch(untimed);
  EXPECT_TRUE(stats.ttff().waiting);
  EXPECT_EQ(stats.epochs(), 1u);
  stats.AddEpoch(FixAt(7, 4));
  EXPECT_EQ(stats.ttff().seconds, std::vector<double>{0});
}

TEST(FixStatisticsTest, PrecisionOverAllFixes) {
  FixStatistics stats;
  // North 1, -1, 0; east 0, 0, 3; up 0, 2, -2. A no-fix epoch far away is left out.
  stats.AddEpoch(FixAt(1, 4, 1, 0, 0));
  stats.AddEpoch(FixAt(2, 4, -1, 0, 2));
  stats.AddEpoch(FixAt(3, 0, 500, 500, 500));
  stats.AddEpoch(FixAt(4, 4, 0, 3, -2));
  const PrecisionFigures p = stats.Precision();
  EXPECT_EQ(p.fixes, 3u);
  // The local frame sits at the first fix, 1 m off the equator: a tilt of 1.6e-7.
  EXPECT_NEAR(p.north, 1, 1e-6);            // variance (1 + 1 + 0) / 2
  EXPECT_NEAR(p.east, std::sqrt(3), 1e-6);  // deviations -1, -1, 2: (1 + 1 + 4) / 2
  EXPECT_NEAR(p.up, 2, 1e-6);               // (0 + 4 + 4) / 2
  // Mean offset: 1 m east of the equator at longitude 0.
  EXPECT_NEAR(p.latitude, 0, 1e-12);
  EXPECT_NEAR(p.longitude, 1.0 / kEquator * kDegreesPerRadian, 1e-12);
  EXPECT_NEAR(p.height, 0, 1e-3);
}

TEST(FixStatisticsTest, PrecisionOverAWindowWhicheverWayItIsChosen) {
  // North 100 at 0 s, 0 at 30 s, 2 at 70 s, 4 at 80 s. The last minute at 80 s holds
  // the last three: mean 2, deviation 2. All four: mean 26.5.
  const double times[] = {0, 30, 70, 80};
  const int norths[] = {100, 0, 2, 4};
  for (bool chosenFirst : {true, false}) {
    SCOPED_TRACE(chosenFirst ? "window chosen first" : "window chosen later");
    FixStatistics stats;
    if (chosenFirst) stats.SetWindow(60);
    for (int i = 0; i < 4; ++i) stats.AddEpoch(FixAt(times[i], 4, norths[i]));
    if (!chosenFirst) stats.SetWindow(60);
    PrecisionFigures p = stats.Precision();
    EXPECT_EQ(p.fixes, 3u);
    EXPECT_NEAR(p.north, 2, 1e-9);
    EXPECT_NEAR(p.latitude * 6335439.3 / kDegreesPerRadian, 2, 0.05);
    stats.SetWindow(0);
    p = stats.Precision();
    EXPECT_EQ(p.fixes, 4u);
    EXPECT_NEAR(p.latitude * 6335439.3 / kDegreesPerRadian, 26.5, 0.01);
  }
}

TEST(FixStatisticsTest, ResetClearsTheFiguresButKeepsTheStarts) {
  // Reset clears the counts, precision, accuracy and recent errors, but keeps the recorded time to
  // first fix (12 − 10 = 2).
  FixStatistics stats;
  stats.MarkStart();
  stats.AddEpoch(FixAt(10, 0));
  stats.AddEpoch(FixAt(12, 4, 5));
  stats.AddTruthPair(FixAt(12, 4, 5), Truth());
  stats.Reset();
  EXPECT_EQ(stats.epochs(), 0u);
  EXPECT_EQ(stats.Precision().fixes, 0u);
  EXPECT_EQ(stats.Accuracy().pairs, 0u);
  EXPECT_TRUE(stats.RecentErrors().empty());
  EXPECT_EQ(stats.ttff().seconds, std::vector<double>{2});
  // The reference point is taken again from the next fix.
  stats.AddEpoch(FixAt(13, 4, 40));
  EXPECT_NEAR(stats.Precision().north, 0, 1e-9);
}

struct AccuracyCase {
  const char* name;
  std::vector<NorthEastUp> errors;
  AccuracyFigures expected;
};

TEST(FixStatisticsTest, AccuracyAgainstTruth) {
  // Horizontal errors 5, 0, 10, 3 and vertical 0, 2, 1, 4 (absolute):
  // mean 18/4, RMS sqrt(134/4), median of 0 3 5 10 is 4, 95 % at 2.85 of the sorted
  // places: 5 + 0.85 x 5; vertical mean 7/4, RMS sqrt(21/4), 95 % 2 + 0.85 x 2.
  const AccuracyCase cases[] = {
      {"four pairs",
       {{3, 4, 0}, {0, 0, 2}, {6, 8, -1}, {-3, 0, 4}},
       {4, 4.5, std::sqrt(33.5), 1.75, std::sqrt(5.25), 4, 9.25, 2 * std::sqrt(33.5), 3.7, 10, 4}},
      {"one pair",
       {{1, -1, -3}},
       {1, std::sqrt(2), std::sqrt(2), 3, 3, std::sqrt(2), std::sqrt(2), 2 * std::sqrt(2), 3,
        std::sqrt(2), 3}},
      {"none", {}, {}},
  };
  for (const AccuracyCase& c : cases) {
    SCOPED_TRACE(c.name);
    FixStatistics stats;
    for (const NorthEastUp& e : c.errors) {
      const NavigationSection measured =
          FixAt(1, 4, static_cast<int>(e.north), static_cast<int>(e.east), static_cast<int>(e.up));
      stats.AddTruthPair(measured, Truth());
    }
    const AccuracyFigures a = stats.Accuracy();
    const AccuracyFigures& x = c.expected;
    EXPECT_EQ(a.pairs, x.pairs);
    EXPECT_NEAR(a.horizontalMean, x.horizontalMean, 1e-9);
    EXPECT_NEAR(a.horizontalRms, x.horizontalRms, 1e-9);
    EXPECT_NEAR(a.verticalMean, x.verticalMean, 1e-9);
    EXPECT_NEAR(a.verticalRms, x.verticalRms, 1e-9);
    EXPECT_NEAR(a.cep50, x.cep50, 1e-9);
    EXPECT_NEAR(a.cep95, x.cep95, 1e-9);
    EXPECT_NEAR(a.twoDrms, x.twoDrms, 1e-9);
    EXPECT_NEAR(a.r95, x.r95, 1e-9);
    EXPECT_NEAR(a.horizontalMax, x.horizontalMax, 1e-9);
    EXPECT_NEAR(a.verticalMax, x.verticalMax, 1e-9);
    // While fewer than kRecentPairs pairs have arrived, every error is kept.
    ASSERT_EQ(stats.RecentErrors().size(), c.errors.size());
  }
}

TEST(FixStatisticsTest, PercentilesForgetTheOldestPairsRunningFiguresDoNot) {
  // Percentiles use only the latest kRecentPairs errors, so once the 100 m pair has dropped out,
  // cep95 is 1. The maximum and the mean still cover every pair since the start.
  FixStatistics stats;
  // One pair 100 m off, then a full window of pairs 1 m off.
  stats.AddTruthPair(FixAt(0, 4, 100), Truth());
  for (size_t i = 0; i < FixStatistics::kRecentPairs; ++i)
    stats.AddTruthPair(FixAt(0, 4, 1), Truth());
  const AccuracyFigures a = stats.Accuracy();
  EXPECT_EQ(stats.RecentErrors().size(), FixStatistics::kRecentPairs);
  EXPECT_EQ(a.cep95, 1);
  EXPECT_EQ(a.horizontalMax, 100);
  EXPECT_NEAR(a.horizontalMean,
              (100.0 + FixStatistics::kRecentPairs) / (1 + FixStatistics::kRecentPairs), 1e-9);
}

}  // namespace
