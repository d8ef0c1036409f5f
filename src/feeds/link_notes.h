// What a headless reader of a live port tells its user about the link: a port that
// stays silent at the chosen rate, a device that has gone, and its return. Each event
// is said once, when it happens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "feeds/link_counters.h"

// The rates offered for a receiver's port.
extern const char* const kOfferedBaudRates[7];

class LinkNotes {
 public:
  // A silence this long, with nothing decoded, is worth a note.
  static constexpr uint64_t kSilentMs = 5000;

  // `device` as the user knows it, `baud` as chosen; the port opened at `nowMs`.
  LinkNotes(std::string device, std::string baud, uint64_t nowMs);

  // The notes that `link`, as it stands at `nowMs`, calls for: none most of the time.
  std::vector<std::string> Check(const LinkCounters& link, uint64_t nowMs);

 private:
  std::string SilenceText() const;

  std::string device_;
  std::string baud_;
  uint64_t lastRecords_ = 0;
  uint64_t lastReturns_ = 0;
  uint64_t quietSinceMs_;
  bool anyFrame_ = false;
  bool silenceSaid_ = false;
  bool gone_ = false;
};
