// Feeds arbitrary bytes to the almanac and ephemeris file loaders (and, since it is
// the same kind of outside text, to the NMEA sentence check).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "document/almanac_files.h"
#include "protocol/nmea_sentences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);

  const AlmanacLoad almanac = ParseAlmanacText(content);
  if (almanac.error.empty() == almanac.message.empty()) std::abort();
  if (!almanac.message.empty() && (almanac.message.size() != 897 || almanac.message[0] != 130)) {
    std::abort();
  }

  const EphemerisLoad ephemeris = ParseEphemerisText(content);
  if (ephemeris.messages.size() > kCollectionSatellites) std::abort();
  for (const Payload& m : ephemeris.messages) {
    if (m.size() != 91 || m[0] != 149 || m[1] != 0 || m[2] < 1 || m[2] > 32) std::abort();
  }

  if (NmeaChecksumValid(content.data(), content.size()) &&
      NmeaSentenceText(content.data(), content.size()).size() + 4 > content.size()) {
    std::abort();
  }
  return 0;
}
