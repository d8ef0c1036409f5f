// What the simulated receiver remembers: message rates, the navigation parameters the
// program can set (reported back by message 19), and almanac and ephemeris data.
#pragma once

#include <array>
#include <cstdint>

#include "protocol/message_record.h"

struct ReceiverSettings {
  int generation = 2;
  // Seconds between outputs per message identifier; 0 is off.
  std::array<uint8_t, 256> rates{};
  // Reset configuration byte of the last navigation initialisation.
  uint8_t resetFlags = 0;
  int channels = 12;

  RxMgrShortSection shortParams{};
  RxMgrLongSection longParams{};
  uint8_t dgpsSource = 0;
  uint32_t dgpsFrequency = 0;
  uint8_t dgpsBitRate = 0;

  uint16_t almanac[kCollectionSatellites][kAlmanacWords] = {};
  uint16_t ephemeris[kCollectionSatellites][kEphemerisWords] = {};

  // Test modes (150): all channels on one satellite.
  uint16_t operatingMode = 0;
  uint8_t testSatellite = 0;

  bool RawTrackEnabled() const { return (resetFlags & 0x10) != 0; }
  bool DevelopmentEnabled() const { return (resetFlags & 0x20) != 0; }
};

// Factory state: default rates, parameters and the built-in almanac and ephemeris.
ReceiverSettings FactorySettings(int generation);
