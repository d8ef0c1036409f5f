// How fast file replays run: 1x keeps the recorded pacing, 10x and 100x shorten every
// delay, 0 means as fast as possible. Stored as "File Data" / "Replay Speed".
#pragma once

class Profile;

constexpr int kReplayAsFastAsPossible = 0;

int LoadReplaySpeed(const Profile& profile);
void SaveReplaySpeed(Profile& profile, int speed);
// The delay to use in place of `recordedMs` at the stored speed; never negative.
int ReplayPeriodMs(const Profile& profile, long long recordedMs);
int ScaleReplayDelay(int speed, long long recordedMs);
