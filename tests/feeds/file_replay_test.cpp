/*
 * Tests replaying measured data from files through CMeasuredFeed on the fake core. Binary files
 * are read in chunks and their frames decoded. CSV files deliver one record per pacing tick at the
 * recorded spacing or a fixed delay. At full speed each tick reads until a time budget on the fake
 * clock is spent. RunPacing and ItemsPerTick drive the fake pacing timer and record what each tick
 * produced. Errors go through a one-shot message box that a delivered frame rearms.
 */
#include <gtest/gtest.h>

#include <functional>

#include "feed_fixture.h"
#include "feeds/binary_file_source.h"
#include "feeds/measured_feed.h"
#include "feeds/replay_speed.h"
#include "feeds/text_file_source.h"
#include "protocol/outgoing_frame.h"
#include "protocol/receiver_message_encoder.h"

namespace {

// Wraps a payload in the wire framing so the file holds what a receiver would send.
std::string Frame(const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> f = FrameBytes(payload);
  return std::string(f.begin(), f.end());
}

// Runs the pacing timer until the source rests or the feed closes; returns the
// periods the source asked for.
std::vector<int> RunPacing(FeedFixture& fx, int limit = 10000) {
  std::vector<int> periods;
  while (limit-- > 0) {
    // Find returns 0 once no pacing timer is active, which ends the run. limit stops a timer that
    // never goes away.
    int id = fx.timers.Find(kTimerPacing);
    if (!id) break;
    periods.push_back(fx.timers.active[id].periodMs);
    fx.timers.Fire(id);
  }
  return periods;
}

TEST(BinaryReplay, FramesAcrossChunkBoundariesArriveOnceEach) {
  FeedFixture fx;
  std::string bytes;
  std::vector<uint32_t> sent;
  // Frames are added until the file passes 5000 bytes, so several 1000-byte chunk boundaries fall
  // inside frames.
  for (uint32_t i = 0; bytes.size() < 5000; ++i) {
    NavigationSection nav{};
    nav.id = 2;
    nav.tow = i;
    nav.satellitesInFix = static_cast<uint8_t>(i % 13);  // lengths vary from 29 to 41 bytes
    // The s < 12 test keeps the index inside the satellites array when satellitesInFix is 12.
    for (int s = 0; s < nav.satellitesInFix && s < 12; ++s) nav.satellites[s] = static_cast<uint8_t>(s + 1);
    bytes += Frame(EncodeNavigation(nav));
    sent.push_back(i);
  }
  fx.UseFile(fx.dir.Write("nav.bin", bytes), "Hex");
  CMeasuredFeed feed(fx.core->context);
  ASSERT_EQ(feed.Open(), 1);
  std::vector<uint32_t> received;
  fx.services.onNotify = [&](int code, const MessageRecord* r) {
    if (code == kNewRecord) received.push_back(r->navigation.tow);
  };
  std::vector<int> periods = RunPacing(fx);
  // Every tow arriving once and in order shows that frames cut by a chunk boundary are joined, not
  // dropped or repeated.
  EXPECT_EQ(received, sent);
  // One 1000-byte chunk per second, one activity notice per chunk.
  EXPECT_EQ(periods.size(), (bytes.size() + 999) / 1000 + 1);
  for (int p : periods) EXPECT_EQ(p, 1000);
  EXPECT_EQ(fx.services.CountNotifications(kDataActivity), static_cast<int>((bytes.size() + 999) / 1000));
  // The end of the file only stops the timer: the feed keeps its source open.
  EXPECT_NE(feed.source, nullptr);
  EXPECT_EQ(fx.services.CountNotifications(kMeasuredSourceEnded), 0);
}

TEST(BinaryReplay, ReplaySpeedShortensThePacing) {
  struct Case {
    int speed;
    int period;
  } cases[] = {{1, 1000}, {10, 100}, {100, 10}, {0, 0}, {7, 1000}};
  for (const Case& c : cases) {
    FeedFixture fx;
    fx.profile.WriteInt("File Data", "Replay Speed", c.speed);
    fx.UseFile(fx.dir.Write("x.bin", "abc"), "Binary");
    CMeasuredFeed feed(fx.core->context);
    ASSERT_EQ(feed.Open(), 1);
    EXPECT_EQ(fx.timers.active[fx.timers.Find(kTimerPacing)].periodMs, c.period) << c.speed;
  }
}

// Chunks (binary) or records (CSV) delivered by `start` and then by each pacing tick,
// the fake clock moving `msPerItem` for every one of them.
std::vector<int> ItemsPerTick(FeedFixture& fx, int code, uint64_t msPerItem,
                              const std::function<void()>& start) {
  std::vector<int> counts;
  int seen = 0;
  fx.services.onNotify = [&](int c, const MessageRecord*) {
    if (c != code) return;
    ++seen;
    // Advancing the fake clock per item is what makes each chunk or record use up part of the
    // tick's time budget.
    fx.clock.Advance(msPerItem);
  };
  start();
  // Items delivered by start itself, such as CSV's first record, form their own first entry.
  if (seen > 0) counts.push_back(seen);
  for (int limit = 1000; limit > 0; --limit) {
    int id = fx.timers.Find(kTimerPacing);
    if (!id) break;
    seen = 0;
    fx.timers.Fire(id);
    counts.push_back(seen);
  }
  // The handler captures local variables by reference, so it is removed before they go out of
  // scope.
  fx.services.onNotify = nullptr;
  return counts;
}

struct TickCase {
  int speed;
  uint64_t msPerItem;
  std::vector<int> perTick;
};

TEST(BinaryReplay, FullSpeedReadsForTheTickBudgetAndPacedSpeedsOneChunk) {
  const TickCase cases[] = {
      {0, 1, {8, 8, 4}},  // eight 1 ms chunks fill the budget
      {0, 3, {3, 3, 3, 3, 3, 3, 2}},
      {0, 20, std::vector<int>(20, 1)},  // a slow chunk still moves the replay on
      {0, 0, {20}},                      // the clock stands still: the file in one tick
      {1, 0, std::vector<int>(20, 1)},
      {10, 5, std::vector<int>(20, 1)},
      {100, 0, std::vector<int>(20, 1)},
  };
  for (const TickCase& c : cases) {
    FeedFixture fx;
    fx.profile.WriteInt("File Data", "Replay Speed", c.speed);
    fx.UseFile(fx.dir.Write("x.bin", std::string(20 * CBinaryFileSource::kChunkBytes, 'x')),
               "Binary");
    CMeasuredFeed feed(fx.core->context);
    std::vector<int> perTick =
        ItemsPerTick(fx, kDataActivity, c.msPerItem, [&] { ASSERT_EQ(feed.Open(), 1); });
    // The tick that finds the end of the file reads nothing.
    ASSERT_FALSE(perTick.empty());
    if (perTick.back() == 0) perTick.pop_back();
    EXPECT_EQ(perTick, c.perTick) << c.speed << " " << c.msPerItem;
    // At the end of a binary file the pacing timer stops.
    EXPECT_EQ(fx.timers.Find(kTimerPacing), 0);
  }
}

TEST(CsvReplay, FullSpeedDeliversForTheTickBudgetAndPacedSpeedsOneRecord) {
  const TickCase cases[] = {
      {0, 1, {1, 8, 8, 3}},
      {0, 4, {1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1}},
      {0, 0, {1, 19}},
      {1, 0, std::vector<int>(20, 1)},
      {100, 0, std::vector<int>(20, 1)},
  };
  for (const TickCase& c : cases) {
    FeedFixture fx;
    fx.profile.WriteInt("File Data", "Replay Speed", c.speed);
    std::string lines;
    for (int i = 0; i < 20; ++i) lines += std::to_string(i) + ",1,2,3,0,0,0\n";
    fx.UseFile(fx.dir.Write("pos.csv", lines), "CSV");
    CMeasuredFeed feed(fx.core->context);
    // Opening delivers the first record at once, the ticks the rest.
    std::vector<int> perTick =
        ItemsPerTick(fx, kNewRecord, c.msPerItem, [&] { ASSERT_EQ(feed.Open(), 1); });
    EXPECT_EQ(perTick, c.perTick) << c.speed << " " << c.msPerItem;
    // Unlike a binary file, the end of a CSV file sends the source-ended notice and drops the
    // source.
    EXPECT_EQ(fx.NewRecordTypes().size(), 20u);
    EXPECT_EQ(fx.services.CountNotifications(kMeasuredSourceEnded), 1);
    EXPECT_EQ(feed.source, nullptr);
  }
}

TEST(CsvReplay, ClosingTheFeedFromARecordEndsTheFullSpeedTick) {
  FeedFixture fx;
  fx.profile.WriteInt("File Data", "Replay Speed", kReplayAsFastAsPossible);
  std::string lines;
  for (int i = 0; i < 20; ++i) lines += std::to_string(i) + ",1,2,3,0,0,0\n";
  fx.UseFile(fx.dir.Write("pos.csv", lines), "CSV");
  CMeasuredFeed feed(fx.core->context);
  ASSERT_EQ(feed.Open(), 1);
  int records = 0;
  fx.services.onNotify = [&](int code, const MessageRecord*) {
    if (code == kNewRecord && ++records == 5) feed.Close();  // the source goes mid-tick
  };
  // A single full-speed tick must stop delivering once the feed closes under it: five records, no
  // source and no timer.
  fx.timers.Fire(fx.timers.Find(kTimerPacing));
  EXPECT_EQ(records, 5);
  EXPECT_EQ(feed.source, nullptr);
  EXPECT_EQ(fx.timers.Find(kTimerPacing), 0);
}

TEST(CsvReplay, DeliversAtTheRecordedSpacingThenEnds) {
  FeedFixture fx;
  // The profile's truth week and tow are the base time for the CSV seconds: 500 + 3 s × 100 gives
  // tow 800 for the last line.
  fx.profile.WriteText("Data Sources", "TrueWeekNo", "1100");
  fx.profile.WriteText("Data Sources", "TrueTOW", "500");
  std::string path = fx.dir.Write("pos.csv",
                                  "; truth run\n"
                                  "0,-2700000,-4300000,3850000,1,-2,3\n"
                                  "1,-2700001,-4300000,3850000,1,-2,3\n"
                                  "3,-2700002,-4300000,3850000,1,-2,3\n");
  fx.UseFile(path, "CSV");
  CMeasuredFeed feed(fx.core->context);
  ASSERT_EQ(feed.Open(), 1);
  std::vector<int> periods = RunPacing(fx);
  // The comment line is skipped. Periods are the gaps between records, 0→1 s is 1000 ms and 1→3 s
  // is 2000 ms.
  EXPECT_EQ(periods, (std::vector<int>{1000, 2000}));
  ASSERT_EQ(fx.NewRecordTypes(), (std::vector<int>{1, 1, 1}));
  // The last notification may be the end notice, so the record is taken from the one before it in
  // that case.
  const MessageRecord& last = fx.services.notifications.back().code == kMeasuredSourceEnded
                                  ? fx.services.notifications[fx.services.notifications.size() - 2].record
                                  : fx.services.notifications.back().record;
  EXPECT_EQ(last.navigation.week, 1100);
  EXPECT_EQ(last.navigation.tow, 800u);
  EXPECT_EQ(last.navigation.x, -2700002);
  // vy is -2 × 8.
  EXPECT_EQ(last.navigation.vy, -16);
  EXPECT_EQ(fx.services.CountNotifications(kMeasuredSourceEnded), 1);
  EXPECT_EQ(feed.source, nullptr);
  EXPECT_TRUE(fx.timers.active.empty());
}

TEST(CsvReplay, ExternalTimerUsesTheFixedDelay) {
  FeedFixture fx;
  // With the external timer on, each tick waits the fixed 250 ms delay, however far apart the
  // recorded times are (1 s, then 8 s).
  fx.profile.WriteInt("File Data", "External Timer", 1);
  fx.profile.WriteInt("Random Data", "Timer Delay", 250);
  fx.UseFile(fx.dir.Write("pos.csv", "0,1,2,3,0,0,0\n1,1,2,3,0,0,0\n9,1,2,3,0,0,0\n"), "CSV");
  CMeasuredFeed feed(fx.core->context);
  ASSERT_EQ(feed.Open(), 1);
  EXPECT_EQ(RunPacing(fx), (std::vector<int>{250, 250}));
}

TEST(CsvReplay, RecordsOutOfOrderAreDeliveredAtOnce) {
  FeedFixture fx;
  // A record earlier than the one before it gives a period of 0, so it is delivered at once.
  fx.UseFile(fx.dir.Write("pos.csv", "5,1,2,3,0,0,0\n2,1,2,3,0,0,0\n"), "CSV");
  CMeasuredFeed feed(fx.core->context);
  ASSERT_EQ(feed.Open(), 1);
  EXPECT_EQ(RunPacing(fx), (std::vector<int>{0}));
  EXPECT_EQ(fx.NewRecordTypes().size(), 2u);
}

TEST(CsvReplay, FileProblemsGoThroughTheOneShotBox) {
  // Line errors name the file and the line on a second line.
  struct Case {
    const char* content;
    const char* message;
    int line;
    size_t delivered;
  } cases[] = {
      {"; only\n; comments\n", "Error: Could not read from file.", 0, 0},
      {"0,1,2,3,0,0,0\n\n1,1,2,3,0,0,0\n", "Invalid data encountered.", 2, 1},
      {"0,1,2,3,0,0,0\n6,2,0\n", "Item counts not equal.", 2, 1},
      {"; head\n0,1,2,3,0,0,0\n1,1,2,3,0,0,0\n; note\n2,0,0,0,9999,0,0\n",
       "Invalid data encountered.", 5, 2},
  };
  for (const Case& c : cases) {
    FeedFixture fx;
    const std::string path = fx.dir.Write("f.csv", c.content);
    fx.UseFile(path, "CSV");
    CMeasuredFeed feed(fx.core->context);
    feed.Open();
    RunPacing(fx);
    ASSERT_FALSE(fx.services.oneShotBoxes.empty()) << c.content;
    // Line errors add the path and line number on a second line, and the read error adds nothing.
    const std::string where = c.line ? "\n" + path + ", line " + std::to_string(c.line) : "";
    EXPECT_EQ(fx.services.oneShotBoxes[0].text, c.message + where);
    EXPECT_EQ(fx.NewRecordTypes().size(), c.delivered) << c.content;
    // After any error the replay stops and no timer is left running.
    EXPECT_TRUE(fx.timers.active.empty());
  }
}

TEST(CsvReplay, TwoErrorsShowOneBoxUntilAFrameRearmsIt) {
  FeedFixture fx;
  fx.UseFile(fx.dir.Write("f.csv", "\n"), "CSV");
  CMeasuredFeed feed(fx.core->context);
  feed.Open();  // "Invalid data", then "Could not read": one box
  // Both errors ask for a box, but the first one disarms the notice, so only one box is shown.
  EXPECT_EQ(fx.services.oneShotRequests, 2);
  EXPECT_EQ(fx.services.oneShotBoxes.size(), 1u);
  fx.core->state.noticeArmed = 1;  // what a delivered frame does
  // With the notice rearmed, the next error shows a second box.
  feed.Open();
  EXPECT_EQ(fx.services.oneShotBoxes.size(), 2u);
}

}  // namespace
