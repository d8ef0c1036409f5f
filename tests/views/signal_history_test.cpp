/*
 * Tests SignalHistory, which keeps per-satellite C/N0 samples from tracker records and marks those
 * used in a fix from navigation records. It drops samples older than a window measured back from
 * the newest time. Sample times are absolute seconds, the week times 604800 plus the time of week,
 * so the helpers build records in week 2100 and convert back. Untimed records, a clock set back,
 * epoch numbering, the per-satellite cap and the CSV export are checked too.
 */
#include "views/signal_history.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace {

constexpr uint16_t kWeek = 2100;

// A tracker record at `seconds` into the week (0 for none) with (satellite, C/N0) slots.
TrackerSection Tracker(double seconds, std::initializer_list<std::pair<int, int>> slots) {
  // tow is in hundredths of a second. Leaving week and tow at zero is how a record without time is
  // made, and unlisted slots keep satellite 0.
  TrackerSection t{};
  t.id = 4;
  if (seconds > 0) {
    t.week = kWeek;
    t.tow = static_cast<uint32_t>(seconds * 100);
  }
  t.channelCount = kTrackerChannels;
  int i = 0;
  for (const auto& [satellite, cno] : slots) {
    t.channels[i].satellite = static_cast<uint8_t>(satellite);
    t.channels[i].AverageCNo = static_cast<uint8_t>(cno);
    ++i;
  }
  return t;
}

NavigationSection Navigation(double seconds, std::initializer_list<int> used) {
  NavigationSection n{};
  n.id = 2;
  n.week = kWeek;
  n.tow = static_cast<uint32_t>(seconds * 100);
  for (int s : used) n.satellites[n.satellitesInFix++] = static_cast<uint8_t>(s);
  return n;
}

// (seconds into the week, C/N0, used) of one satellite's samples.
std::vector<std::tuple<double, int, bool>> Samples(const SignalHistory& h, int satellite) {
  std::vector<std::tuple<double, int, bool>> out;
  auto it = h.satellites().find(satellite);
  if (it == h.satellites().end()) return out;
  // Subtracts the start of week kWeek so that rows read as seconds into the week.
  for (const CnoSample& s : it->second) out.emplace_back(s.time - kWeek * 604800.0, s.cno, s.used);
  return out;
}

using Rows = std::vector<std::tuple<double, int, bool>>;

TEST(SignalHistoryTest, SatellitesComeAndGoWithinTheWindow) {
  SignalHistory h;
  h.SetWindow(60);
  h.AddTracker(Tracker(100, {{5, 40}, {9, 30}}));
  h.AddTracker(Tracker(130, {{5, 41}}));
  h.AddTracker(Tracker(161, {{5, 42}, {12, 35}}));
  // At 161 s the window starts at 101 s: the first record is gone, and satellite 9
  // with it.
  EXPECT_EQ(Samples(h, 5), (Rows{{130, 41, false}, {161, 42, false}}));
  EXPECT_TRUE(Samples(h, 9).empty());
  EXPECT_EQ(h.satellites().count(9), 0u);
  EXPECT_EQ(Samples(h, 12), (Rows{{161, 35, false}}));
  EXPECT_EQ(h.SampleCount(), 3u);
}

TEST(SignalHistoryTest, WindowIsClampedAndShrinkingDropsSamples) {
  struct Case {
    double asked;
    double window;
    size_t left;  // of samples at 0, 100, ..., 3900 s after 100 s
  };
  // The forty samples lie at 100 to 4000 s, and the oldest time kept is the newest minus the
  // window, inclusive. A 600 s window keeps 3400 to 4000, which is 7 samples. 10 s is raised to 60
  // and keeps only 4000. 7200 is cut to 3600 and keeps 400 to 4000, 37 samples, as the first
  // SetWindow had already left.
  const Case cases[] = {{10, 60, 1}, {600, 600, 7}, {7200, 3600, 37}, {1800, 1800, 19}};
  for (const Case& c : cases) {
    SignalHistory h;
    h.SetWindow(3600);
    for (int i = 0; i < 40; ++i) h.AddTracker(Tracker(100 + 100.0 * i, {{3, 44}}));
    h.SetWindow(c.asked);
    EXPECT_EQ(h.window(), c.window) << c.asked;
    EXPECT_EQ(h.SampleCount(), c.left) << c.asked;
  }
}

TEST(SignalHistoryTest, NavigationMarksTheLatestSamplesUsed) {
  SignalHistory h;
  h.AddTracker(Tracker(10, {{5, 40}, {9, 30}}));
  // Each navigation record marks only the samples at the latest tracker time. So satellite 5 at 10
  // s stays unused, though it is in the fix at 11 s.
  h.AddNavigation(Navigation(10, {9}));
  h.AddTracker(Tracker(11, {{5, 40}, {9, 31}}));
  h.AddNavigation(Navigation(11, {5, 9}));
  EXPECT_EQ(Samples(h, 5), (Rows{{10, 40, false}, {11, 40, true}}));
  EXPECT_EQ(Samples(h, 9), (Rows{{10, 30, true}, {11, 31, true}}));
}

TEST(SignalHistoryTest, NavigationBeforeTheTrackerMarksItToo) {
  SignalHistory h;
  // The fix list is held until a tracker record arrives, so a navigation record that comes first
  // still marks that tracker's samples.
  h.AddNavigation(Navigation(10, {5}));
  h.AddTracker(Tracker(10, {{5, 40}, {9, 30}}));
  h.AddNavigation(Navigation(11, {9}));
  h.AddTracker(Tracker(11, {{5, 41}, {9, 31}}));
  EXPECT_EQ(Samples(h, 5), (Rows{{10, 40, true}, {11, 41, false}}));
  EXPECT_EQ(Samples(h, 9), (Rows{{10, 30, false}, {11, 31, true}}));
}

TEST(SignalHistoryTest, RecordsWithoutTimeTakeTheLatestKnownOrCountSeconds) {
  SignalHistory untimed;
  // With no time seen yet, untimed records are numbered 1, 2, and so on, as plain seconds.
  untimed.AddTracker(Tracker(0, {{7, 20}}));
  untimed.AddTracker(Tracker(0, {{7, 21}}));
  ASSERT_EQ(untimed.satellites().at(7).size(), 2u);
  EXPECT_EQ(untimed.satellites().at(7)[0].time, 1);
  EXPECT_EQ(untimed.satellites().at(7)[1].time, 2);

  SignalHistory compact;
  // Once a navigation record has given a time, the untimed trackers take it: 50 s, then 51 s.
  compact.AddNavigation(Navigation(50, {}));
  compact.AddTracker(Tracker(0, {{7, 20}}));
  compact.AddNavigation(Navigation(51, {7}));
  compact.AddTracker(Tracker(0, {{7, 22}}));
  // A tracker takes the fix list of the navigation record before it.
  EXPECT_EQ(Samples(compact, 7), (Rows{{50, 20, false}, {51, 22, true}}));
}

TEST(SignalHistoryTest, ClockSetBackStartsAgain) {
  SignalHistory h;
  h.AddTracker(Tracker(500, {{5, 40}}));
  // A time earlier than the newest one empties the history before the new sample goes in.
  h.AddTracker(Tracker(200, {{6, 40}}));
  EXPECT_TRUE(Samples(h, 5).empty());
  EXPECT_EQ(Samples(h, 6), (Rows{{200, 40, false}}));
}

TEST(SignalHistoryTest, ConsecutiveRecordsShareJoinedEpochs) {
  SignalHistory h;
  // Each tracker record gets the next epoch number. Satellite 5 is in records 1 and 3, and its two
  // slots in record 3 make one sample.
  h.AddTracker(Tracker(1, {{5, 40}}));
  h.AddTracker(Tracker(2, {{6, 40}}));
  h.AddTracker(Tracker(3, {{5, 40}, {5, 41}}));  // a satellite in two slots counts once
  const SignalHistory::Samples& s = h.satellites().at(5);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].epoch + 2, s[1].epoch);  // not joined: it was away in between
}

TEST(SignalHistoryTest, SamplesPerSatelliteAreBoundedWhateverTheRate) {
  SignalHistory h;
  // Every record has the same time, so the window drops nothing and only the per-satellite cap
  // limits the count.
  for (size_t i = 0; i < SignalHistory::kMaxSamplesPerSatellite + 5; ++i)
    h.AddTracker(Tracker(10, {{5, 40}}));
  EXPECT_EQ(h.SampleCount(), SignalHistory::kMaxSamplesPerSatellite);
}

TEST(SignalHistoryTest, CsvInTimeOrder) {
  SignalHistory h;
  h.AddTracker(Tracker(10, {{9, 30}, {5, 40}}));
  h.AddNavigation(Navigation(10, {5}));
  h.AddTracker(Tracker(10.5, {{5, 41}}));
  // Rows are sorted by time and then by satellite, whatever the slot order, and tow has two
  // decimals. The 10.5 s sample is used because a tracker takes the fix list of the navigation
  // record before it.
  EXPECT_EQ(h.CsvText(),
            "week,tow,satellite,cno,used\n"
            "2100,10.00,5,40,1\n"
            "2100,10.00,9,30,0\n"
            "2100,10.50,5,41,1\n");
}

}  // namespace
