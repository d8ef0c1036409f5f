// A short, fixed recording of what a receiver sends during a minute near the demo
// position: the capture that the headless decoder replays out of the box and that
// the golden test checks line by line.
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> MakeDemoCapture();
