// Wraps a command payload in the binary frame the receiver expects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t kMaxOutgoingPayload = 1023;
constexpr size_t kFrameOverhead = 8;

// Writes the frame of `payload` into `out` and returns its length, n + 8; returns 0 and
// writes nothing when n exceeds 1023 or `outCapacity` is too small.
int BuildFrame(const uint8_t* payload, size_t n, uint8_t* out, size_t outCapacity);

// The frame as a vector; empty when the payload is too long to send.
std::vector<uint8_t> FrameBytes(const std::vector<uint8_t>& payload);
