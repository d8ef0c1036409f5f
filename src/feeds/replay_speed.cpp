/*
 * Reads and writes the replay speed in the profile and scales recorded delays by it.
 * ReplayTickBudget measures time on the context's clock, or on a static system clock when the
 * context has none.
 */
#include "feeds/replay_speed.h"

#include <climits>

#include "feeds/feed_context.h"
#include "platform/clock.h"
#include "platform/profile.h"

namespace {
const Clock& ClockOf(const FeedContext& context) {
  static const SystemClock system;
  return context.clock ? *context.clock : system;
}
}  // namespace

ReplayTickBudget::ReplayTickBudget(const FeedContext& context)
    : clock_(ClockOf(context)), startMs_(clock_.NowMs()) {}

bool ReplayTickBudget::Spent() const {
  return clock_.NowMs() - startMs_ >= kReplayTickBudgetMs;
}

int LoadReplaySpeed(const Profile& profile) {
  int speed = profile.GetInt("File Data", "Replay Speed", 1);
  // Any other stored value falls back to 1x; for example, 50 gives 1.
  if (speed == 1 || speed == 10 || speed == 100 || speed == kReplayAsFastAsPossible) return speed;
  return 1;
}

void SaveReplaySpeed(Profile& profile, int speed) {
  profile.WriteInt("File Data", "Replay Speed", speed);
}

// For example, speed 10 turns 1234 ms into 123. A negative speed divides by 1, and the result is
// capped at INT_MAX.
int ScaleReplayDelay(int speed, long long recordedMs) {
  if (recordedMs <= 0 || speed == kReplayAsFastAsPossible) return 0;
  long long ms = recordedMs / (speed > 0 ? speed : 1);
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

int ReplayPeriodMs(const Profile& profile, long long recordedMs) {
  return ScaleReplayDelay(LoadReplaySpeed(profile), recordedMs);
}
