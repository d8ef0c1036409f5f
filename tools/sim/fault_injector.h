// Faults on demand: spoilt frames, noise between frames, silence and unplugging, drawn
// from a seeded generator so a run can be repeated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sim_options.h"

// Line noise that can never start a frame or a sentence (no 0xA0, no "$"), so the frames
// around it survive.
std::string NoiseBytes(size_t n, uint32_t* state);

class FaultInjector {
 public:
  enum class FrameFault { kNone, kBadChecksum, kTruncated };

  explicit FaultInjector(const SimOptions& options);

  // Decides the fate of the next frame and spoils `frame` (a whole frame) to match.
  FrameFault Apply(std::string* frame);
  // Noise to send before the next frame; usually empty.
  std::string NoiseBefore();

  bool SilentAt(double t) const;
  // True while the device is to be unplugged.
  bool UnpluggedAt(double t) const;
  // The times at which the state of silence or plug changes, for the main loop's wait.
  double NextChange(double t) const;

 private:
  double Draw();

  SimOptions options_;
  uint32_t state_;
};
