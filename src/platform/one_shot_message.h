// The gate of the one-shot message box: at most one on screen, and only one until
// the framing layer re-arms it with the next delivered frame or line.
#pragma once

// True when the box may be shown now; disarms the gate in that case.
// `noticeArmed` is the program-wide gate flag.
bool ShouldShowOneShot(int& noticeArmed, bool boxOnScreen);
