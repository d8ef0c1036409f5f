// The receiver's NMEA side: the sentences it sends while switched to NMEA.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "binary_output.h"
#include "sky_model.h"

// Rates from the set-NMEA-mode message, in its order: GGA, GLL, GSA, GSV, RMC, VTG, then
// four the simulator does not produce.
struct NmeaSettings {
  uint8_t rates[10] = {1, 0, 1, 5, 1, 0, 0, 0, 0, 0};
  bool checksums = true;
  bool development = false;  // "PVLK105,01" asks for development sentences
};

class NmeaOutput {
 public:
  // The sentences of second number `tick`, each "$...*hh" CR LF (without "*hh" when
  // checksums are off).
  std::vector<std::string> Tick(uint32_t tick, const SkySnapshot& sky, const GpsTime& time,
                                const NmeaSettings& settings) const;

  static std::string Sentence(const std::string& text, bool checksum);
  std::string Gga(const SkySnapshot& sky, const GpsTime& time) const;
  std::string Gll(const SkySnapshot& sky, const GpsTime& time) const;
  std::string Gsa(const SkySnapshot& sky) const;
  std::vector<std::string> Gsv(const SkySnapshot& sky) const;
  std::string Rmc(const SkySnapshot& sky, const GpsTime& time) const;
  std::string Vtg(const SkySnapshot& sky) const;
};
