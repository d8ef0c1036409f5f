// A deterministic stream of receiver output for benchmarks and demos: framed binary
// messages of the kinds a receiver sends every second, mixed with text lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// At most `bytes` bytes of complete frames and lines; the same seed gives the same
// capture.
std::vector<uint8_t> MakeMixedCapture(size_t bytes, uint32_t seed);
