/*
 * Gives the simulator repeatable faults from a single linear congruential generator seeded from
 * the options. Apply spoils a frame's checksum or cuts the frame short, and NoiseBefore yields
 * junk bytes. SilentAt, UnpluggedAt and NextChange read fixed time windows from the options. Apply
 * and NoiseBefore advance the same state, so the faults drawn depend on the order of calls as well
 * as on the seed.
 */
#include "fault_injector.h"

#include <limits>

namespace {

uint32_t Step(uint32_t* state) {
  *state = *state * 1664525u + 1013904223u;
  // Drops the low 8 bits, whose short cycles in this kind of generator would make the bytes
  // predictable.
  return *state >> 8;
}

bool Within(double t, double from, double length) {
  // A negative start turns the window off and a negative length makes it endless; from 10 with
  // length 5 is true for 10 ≤ t < 15.
  return from >= 0 && t >= from && (length < 0 || t < from + length);
}

}  // namespace

std::string NoiseBytes(size_t n, uint32_t* state) {
  std::string noise;
  noise.reserve(n);
  while (noise.size() < n) {
    const auto b = static_cast<uint8_t>(Step(state));
    if (b == 0xA0 || b == '$') continue;
    noise.push_back(static_cast<char>(b));
  }
  return noise;
}

FaultInjector::FaultInjector(const SimOptions& options)
    : options_(options), state_(options.seed * 2654435761u + 1) {}

double FaultInjector::Draw() {
  // Uniform in [0, 1) from 24 bits of the step.
  return (Step(&state_) & 0xFFFFFF) / 16777216.0;
}

FaultInjector::FrameFault FaultInjector::Apply(std::string* frame) {
  if (options_.checksumErrors <= 0 && options_.truncate <= 0) return FrameFault::kNone;
  const double d = Draw();
  const size_t n = frame->size();
  // A single draw picks the fault. With checksumErrors 0.1 and truncate 0.2, a draw of 0.05 spoils
  // the checksum, 0.25 truncates and 0.4 leaves the frame alone.
  if (d < options_.checksumErrors && n >= 8) {
    // The low checksum byte sits just before the end bytes.
    (*frame)[n - 3] = static_cast<char>((*frame)[n - 3] ^ 0x5A);
    return FrameFault::kBadChecksum;
  }
  if (d < options_.checksumErrors + options_.truncate && n >= 4) {
    // Keeps at least 2 bytes and at most n - 1, so the frame always loses its end bytes.
    const size_t keep = 2 + static_cast<size_t>(Draw() * static_cast<double>(n - 3));
    frame->resize(keep < n ? keep : n - 1);
    return FrameFault::kTruncated;
  }
  return FrameFault::kNone;
}

std::string FaultInjector::NoiseBefore() {
  if (options_.noise <= 0 || Draw() >= options_.noise) return std::string();
  return NoiseBytes(1 + static_cast<size_t>(Draw() * 24), &state_);
}

bool FaultInjector::SilentAt(double t) const {
  return Within(t, options_.silentAfter, options_.silentFor);
}

bool FaultInjector::UnpluggedAt(double t) const {
  return Within(t, options_.unplugAfter, options_.unplugFor);
}

double FaultInjector::NextChange(double t) const {
  double next = std::numeric_limits<double>::infinity();
  auto consider = [&](double from, double length) {
    // Windows with a negative start never change, so they add no wake-up time.
    if (from < 0) return;
    if (t < from && from < next) next = from;
    if (length >= 0 && t < from + length && from + length < next) next = from + length;
  };
  consider(options_.silentAfter, options_.silentFor);
  consider(options_.unplugAfter, options_.unplugFor);
  return next;
}
