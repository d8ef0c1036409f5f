/*
 * Reads the time: NowMs from the monotonic steady clock for intervals, the rest from wall-clock
 * time, converted with the reentrant localtime_r and gmtime_r.
 */
#include <chrono>

#include "platform/clock.h"

uint64_t SystemClock::NowMs() const {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::time_t SystemClock::Now() const {
  return std::time(nullptr);
}

std::tm SystemClock::LocalTime() const {
  std::time_t t = Now();
  std::tm out{};
  localtime_r(&t, &out);
  return out;
}

std::tm SystemClock::UtcTime() const {
  std::time_t t = Now();
  std::tm out{};
  gmtime_r(&t, &out);
  return out;
}
