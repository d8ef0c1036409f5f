// Wall clock, injectable so that pacing, watchdogs and auto-save are tested without
// sleeping.
#pragma once

#include <cstdint>
#include <ctime>

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds of a monotonic wall clock.
  virtual uint64_t NowMs() const = 0;
  // Calendar time in seconds since the epoch.
  virtual std::time_t Now() const = 0;
  virtual std::tm LocalTime() const = 0;
  virtual std::tm UtcTime() const = 0;
};

class SystemClock : public Clock {
 public:
  uint64_t NowMs() const override;
  std::time_t Now() const override;
  std::tm LocalTime() const override;
  std::tm UtcTime() const override;
};
