// Turns the sky and the receiver's settings into the binary messages the receiver sends
// on its own, each second at the rate set for it.
#pragma once

#include <cstdint>
#include <vector>

#include "protocol/receiver_message_encoder.h"
#include "receiver_settings.h"
#include "sky_model.h"

struct GpsTime {
  uint16_t week = 0;
  uint32_t tow = 0;  // hundredths of a second
};

class BinaryOutput {
 public:
  // The messages of second number `tick` (0 for the first), in sending order.
  std::vector<Payload> Tick(uint32_t tick, const SkySnapshot& sky, const GpsTime& time,
                            const ReceiverSettings& settings);

  // One message of `id` now, as the "send now" flag of a rate change asks. Empty for an
  // identifier the receiver does not send on its own.
  Payload Single(uint8_t id, const SkySnapshot& sky, const GpsTime& time,
                 const ReceiverSettings& settings);

  Payload Navigation(const SkySnapshot& sky, const GpsTime& time) const;
  Payload Tracker(const SkySnapshot& sky, const GpsTime& time) const;
  Payload ClockStatus(const SkySnapshot& sky, const GpsTime& time) const;
  Payload VisibleList(const SkySnapshot& sky) const;
  Payload Throughput(uint32_t tick) const;
  Payload DgpsStatus(const SkySnapshot& sky, const ReceiverSettings& settings) const;
  // Cycles through notifications, warnings and alerts.
  Payload Error();
  Payload RawTrack(const SkySnapshot& sky, const GpsTime& time, uint32_t tick) const;
  Payload Subframe(const SkySnapshot& sky, uint32_t tick) const;
  Payload RawDgps(uint32_t tick) const;
  Payload Development(uint8_t id, const SkySnapshot& sky, const GpsTime& time, uint32_t tick) const;
  Payload Text(const SkySnapshot& sky, const GpsTime& time) const;

 private:
  bool Enabled(uint8_t id, const ReceiverSettings& settings) const;

  uint32_t errorCount_ = 0;
  uint32_t tick_ = 0;
};
