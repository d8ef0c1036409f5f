// How fast file replays run: 1x keeps the recorded pacing, 10x and 100x shorten every
// delay, 0 means as fast as possible. Stored as "File Data" / "Replay Speed".
#pragma once

#include <cstdint>

class Clock;
struct FeedContext;
class Profile;

constexpr int kReplayAsFastAsPossible = 0;
// At full speed one pacing tick goes on delivering for this long, then lets the event
// loop turn, so the screen keeps up and the replay still runs as fast as the views allow.
constexpr uint64_t kReplayTickBudgetMs = 8;

// The work time of one full-speed tick, measured on the program's clock.
class ReplayTickBudget {
 public:
  explicit ReplayTickBudget(const FeedContext& context);
  bool Spent() const;

 private:
  const Clock& clock_;
  uint64_t startMs_;
};

int LoadReplaySpeed(const Profile& profile);
void SaveReplaySpeed(Profile& profile, int speed);
// The delay to use in place of `recordedMs` at the stored speed; never negative.
int ReplayPeriodMs(const Profile& profile, long long recordedMs);
int ScaleReplayDelay(int speed, long long recordedMs);
