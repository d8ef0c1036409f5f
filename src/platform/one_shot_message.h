// The gate of the one-shot message box: at most one on screen, and only one until
// the framing layer re-arms it with the next delivered frame or line.
#pragma once

#include "protocol/program_state.h"

// True when the box may be shown now; disarms the gate in that case.
bool ShouldShowOneShot(ProgramState& state, bool boxOnScreen);
