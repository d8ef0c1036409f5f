#include "platform/busy_wait.h"

#include <gtest/gtest.h>

#include <chrono>

#include "fake_clock.h"

namespace {

struct Case {
  const char* what;
  uint64_t startMs;
  int waitMs;
  uint64_t stepMs;
};

class BusyWaitTest : public ::testing::TestWithParam<Case> {};

// The clock moves only inside the spin hook, so the elapsed fake time at return is
// exactly what BusyWait waited for. A millisecond counter may be read late in its first
// millisecond, so only a count beyond the wait proves the full time has passed.
TEST_P(BusyWaitTest, NeverReturnsEarly) {
  const Case& c = GetParam();
  FakeClock clock;
  clock.nowMs = c.startMs;
  int rounds = 0;
  BusyWait(clock, c.waitMs, [&] {
    ++rounds;
    clock.Advance(c.stepMs);
  });
  const uint64_t waited = clock.nowMs - c.startMs;
  EXPECT_GT(waited, static_cast<uint64_t>(c.waitMs)) << c.what;
  EXPECT_LE(waited, static_cast<uint64_t>(c.waitMs) + c.stepMs)
      << c.what;  // not longer than needed
  EXPECT_GT(rounds, 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Waits, BusyWaitTest,
                         ::testing::Values(Case{"across a second boundary", 1'000'900, 267, 1},
                                           Case{"starting on the last millisecond of a second",
                                                1'999'999, 267, 1},
                                           Case{"coarse clock steps", 1'000'990, 267, 16},
                                           Case{"long wait", 5'000'000, 2000, 7}));

TEST(BusyWaitEdges, NothingToWaitFor) {
  FakeClock clock;
  int rounds = 0;
  BusyWait(clock, 0, [&] { ++rounds; });
  BusyWait(clock, -5, [&] { ++rounds; });
  EXPECT_EQ(rounds, 0);
}

TEST(BusyWaitEdges, ClockSteppingBackDoesNotEndTheWait) {
  FakeClock clock;
  clock.nowMs = 10'000;
  int rounds = 0;
  BusyWait(clock, 100, [&] {
    ++rounds;
    if (rounds == 1)
      clock.nowMs = 5'000;  // before the start
    else
      clock.Advance(10);
  });
  EXPECT_GT(clock.nowMs, 5'100u);
}

TEST(BusyWaitEdges, RealClockWaitsAtLeastThatLong) {
  SystemClock clock;
  const auto before = std::chrono::steady_clock::now();
  BusyWait(clock, 20);
  const auto after = std::chrono::steady_clock::now();
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(after - before).count(), 20);
}

}  // namespace
