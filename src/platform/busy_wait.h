// Blocking wait between commands that change the receiver link. Window messages are
// not processed meanwhile, on purpose.
#pragma once

#include <functional>

#include "platform/clock.h"

// Returns once at least `ms` milliseconds of `clock` have passed, whatever the
// fraction of a millisecond the clock stood at when it began. `spin`, when given,
// is called on every round instead of sleeping (tests advance a fake clock in it).
void BusyWait(const Clock& clock, int ms, const std::function<void()>& spin = {});
