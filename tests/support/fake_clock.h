// A clock the test advances by hand.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/clock.h"

class FakeClock : public Clock {
 public:
  uint64_t nowMs = 1'000'000;
  std::time_t epochAtZero = 1'700'000'000;  // calendar seconds when nowMs was 0

  void Advance(uint64_t ms) { nowMs += ms; }
  uint64_t NowMs() const override { return nowMs; }
  std::time_t Now() const override { return epochAtZero + static_cast<std::time_t>(nowMs / 1000); }
  std::tm LocalTime() const override {
    std::time_t t = Now();
    std::tm out{};
    gmtime_r(&t, &out);  // tests want a fixed zone: local time is UTC here
    return out;
  }
  std::tm UtcTime() const override {
    std::time_t t = Now();
    std::tm out{};
    gmtime_r(&t, &out);
    return out;
  }
};
