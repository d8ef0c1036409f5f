/*
 * Tests TimerTable, which keeps at most five entries and maps them onto platform timers. Register
 * takes the lowest free table id from 1 to 5, starts a platform timer and returns the table id.
 * Cancel and CancelAll stop timers, and Tick takes the platform id of a firing timer and calls the
 * registered client's OnTimer. RecordingTimers records what the table asks of the platform and
 * hands out platform ids from 100 up, so mixing up the two kinds of id shows. Tests also check
 * that a client may cancel itself, re-register, or be destroyed inside its own OnTimer.
 */
#include "platform/timer_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// Platform timers handing out ids far from 1..5, so that mixing the table's ids with
// the platform's shows.
class RecordingTimers : public PlatformTimers {
 public:
  // Holds only the timers currently running, keyed by the platform id this class handed out.
  std::map<int, int> running;  // platform id -> period
  std::vector<int> startedWithId;
  bool fail = false;
  int next = 100;

  // With fail set, returns 0 and records nothing, which the table must treat as failure. Otherwise
  // it hands out 100, 101 and so on in order.
  int StartTimer(int id, int periodMs) override {
    if (fail) return 0;
    startedWithId.push_back(id);
    running[next] = periodMs;
    return next++;
  }
  void StopTimer(int platformId) override { running.erase(platformId); }
};

class Client : public CTimerClient {
 public:
  std::vector<int> kinds;
  std::function<void()> during;
  void OnTimer(int kind) override {
    kinds.push_back(kind);
    // Calls the test's hook after recording the kind, so a test can act on the table from inside
    // the callback.
    if (during) during();
  }
};

class TimerTableTest : public ::testing::Test {
 protected:
  RecordingTimers platform_;
  TimerTable table_{platform_};
  Client client_;

  int PlatformIdOf(int order) const {
    auto it = platform_.running.begin();
    std::advance(it, order);
    return it->first;
  }
};

TEST_F(TimerTableTest, HandsOutIdsOneToFiveLowestFirst) {
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(table_.Register(kTimerPacing, &client_, 50 * n), n);
  EXPECT_EQ(platform_.startedWithId, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(platform_.running.size(), 5u);
  // The fifth timer got platform id 104 and a period of 50 * 5 = 250.
  EXPECT_EQ(platform_.running.at(104), 250);

  EXPECT_EQ(table_.Register(kTimerWatchdog, &client_, 5000), 0);
  EXPECT_EQ(platform_.running.size(), 5u);  // no sixth timer was started

  table_.Cancel(3);
  EXPECT_FALSE(table_.InUse(3));
  EXPECT_EQ(platform_.running.count(102), 0u);
  // Cancel(3) stopped platform id 102. Slot 3 is now the lowest free slot, so it is handed out
  // again.
  EXPECT_EQ(table_.Register(kTimerWatchdog, &client_, 5000), 3);
}

TEST_F(TimerTableTest, IgnoresIdsOutsideTheTable) {
  ASSERT_EQ(table_.Register(kTimerReadPoll, &client_, 50), 1);
  // Each of these ids is ignored and leaves entry 1 running.
  for (int id : {0, -1, 6, 100}) table_.Cancel(id);
  EXPECT_TRUE(table_.InUse(1));
  EXPECT_EQ(platform_.running.size(), 1u);
}

TEST_F(TimerTableTest, FailuresStartNothing) {
  // A null client fails before any platform timer starts. A failed platform start also leaves the
  // entry free, so the next success still gets id 1.
  EXPECT_EQ(table_.Register(kTimerPacing, nullptr, 1000), 0);
  platform_.fail = true;
  EXPECT_EQ(table_.Register(kTimerPacing, &client_, 1000), 0);
  EXPECT_FALSE(table_.InUse(1));
  platform_.fail = false;
  EXPECT_EQ(table_.Register(kTimerPacing, &client_, 1000), 1);
}

TEST_F(TimerTableTest, TicksReachTheClientWhileTheSourceIsOpen) {
  Client other;
  ASSERT_EQ(table_.Register(kTimerReadPoll, &client_, 50), 1);
  ASSERT_EQ(table_.Register(kTimerWatchdog, &other, 5000), 2);
  // Tick takes platform ids: 100 belongs to table id 1 and 101 to table id 2, and each reaches
  // only its own client. Table ids and unknown ids return false.
  EXPECT_TRUE(table_.Tick(101, true));
  EXPECT_TRUE(table_.Tick(100, true));
  EXPECT_EQ(client_.kinds, std::vector<int>{kTimerReadPoll});
  EXPECT_EQ(other.kinds, std::vector<int>{kTimerWatchdog});
  EXPECT_FALSE(table_.Tick(1, true));  // a table id is not a platform id
  EXPECT_FALSE(table_.Tick(0, true));
  EXPECT_FALSE(table_.Tick(555, true));
}

TEST_F(TimerTableTest, TickAfterCloseStopsThatTimer) {
  ASSERT_EQ(table_.Register(kTimerPacing, &client_, 1000), 1);
  ASSERT_EQ(table_.Register(kTimerWatchdog, &client_, 5000), 2);
  // Passing false stops that timer and frees its entry without calling the client, yet Tick still
  // returns true. A later tick with the same platform id then finds nothing.
  EXPECT_TRUE(table_.Tick(100, false));
  EXPECT_TRUE(client_.kinds.empty());
  EXPECT_FALSE(table_.InUse(1));
  EXPECT_TRUE(table_.InUse(2));
  EXPECT_EQ(platform_.running.count(100), 0u);
  EXPECT_FALSE(table_.Tick(100, true));
}

TEST_F(TimerTableTest, ClientMayCancelItselfInsideOnTimer) {
  int id = table_.Register(kTimerBreakEnd, &client_, 100);
  ASSERT_EQ(id, 1);
  client_.during = [&] { table_.Cancel(id); };
  EXPECT_TRUE(table_.Tick(100, true));
  EXPECT_FALSE(table_.InUse(1));
  EXPECT_TRUE(platform_.running.empty());
  EXPECT_FALSE(table_.Tick(100, true));
  EXPECT_EQ(client_.kinds.size(), 1u);
}

TEST_F(TimerTableTest, ClientMayReRegisterAndBeDestroyedInsideOnTimer) {
  auto dying = std::make_unique<Client>();
  Client* raw = dying.get();
  ASSERT_EQ(table_.Register(kTimerPacing, raw, 1000), 1);
  // Inside the callback, the client cancels its own entry, registers another client under the same
  // table id 1, and deletes itself. The next Tick must use the new platform id 101.
  raw->during = [&] {
    table_.Cancel(1);
    EXPECT_EQ(table_.Register(kTimerReadPoll, &client_, 50), 1);  // reuses the entry
    dying.reset();
  };
  EXPECT_TRUE(table_.Tick(100, true));  // must not touch the freed client afterwards
  EXPECT_EQ(dying, nullptr);
  EXPECT_TRUE(table_.Tick(101, true));
  EXPECT_EQ(client_.kinds, std::vector<int>{kTimerReadPoll});
}

TEST_F(TimerTableTest, CancelAllAndDestructionStopEverything) {
  for (int n = 0; n < 3; ++n) table_.Register(kTimerPacing, &client_, 10);
  table_.CancelAll();
  EXPECT_TRUE(platform_.running.empty());

  RecordingTimers platform;
  {
    TimerTable table(platform);
    table.Register(kTimerPacing, &client_, 10);
    table.Register(kTimerWatchdog, &client_, 10);
    ASSERT_EQ(platform.running.size(), 2u);
  }
  // Destroying a table stops on the platform every timer it still holds.
  EXPECT_TRUE(platform.running.empty());
}

}  // namespace
