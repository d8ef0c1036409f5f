#include "platform/busy_wait.h"

#include <algorithm>
#include <chrono>
#include <thread>

void BusyWait(const Clock& clock, int ms, const std::function<void()>& spin) {
  if (ms <= 0) return;
  const uint64_t start = clock.NowMs();
  const uint64_t wanted = static_cast<uint64_t>(ms);
  for (;;) {
    const uint64_t now = clock.NowMs();
    // A clock that stepped back counts as no time passed: never return early. The
    // first reading may have come late in its millisecond, so one more count is
    // needed to be sure the whole wait has passed.
    const uint64_t elapsed = now >= start ? now - start : 0;
    if (elapsed > wanted) return;
    if (spin) {
      spin();
    } else {
      // Short slices keep the overshoot small without burning the processor.
      const uint64_t slice = std::min<uint64_t>(wanted + 1 - elapsed, 2);
      std::this_thread::sleep_for(std::chrono::milliseconds(slice));
    }
  }
}
