/*
 * Turns the Mode1 and Mode2 bytes of a navigation message into the text the user sees, and answers
 * two queries on fix and tracker sections. A set bad-DOP bit replaces the fix description
 * entirely. Otherwise the fix type is read by generation, and the DGPS and doze-cycle markers are
 * added after it. The Mode2 DR-timeout and UI-edit notes are appended in every case.
 */
#include "protocol/mode_text.h"

#include <cstdio>

namespace {

constexpr uint8_t kMode1DozeCycle = 0x08;
constexpr uint8_t kMode1BadDop = 0x40;
constexpr uint8_t kMode1Dgps = 0x80;
constexpr uint8_t kMode2SensorDr = 0x01;
constexpr uint8_t kMode2Validated = 0x02;
constexpr uint8_t kMode2DrTimedOut = 0x04;
constexpr uint8_t kMode2EditedByUi = 0x08;

// Generation 2 packs the fix type into bits 0 to 2 and the altitude hold into bits 4 and 5. For
// example, Mode1 0x14 gives "3D(AltFilter)". Any other generation reads bits 0 to 6 as the fix
// type and shows the values without a name as a count, for example 2 gives "2 SV".
void AppendFixType(uint8_t Mode1, uint8_t Mode2, int generation, std::string& text) {
  if (generation == 2) {
    static constexpr const char* kFix[] = {"NoNav", "1SV",  "2SV",  "3SV",
                                           "3D",    "LS2D", "LS3D", "DR"};
    static constexpr const char* kAltitudeHold[] = {"", "(AltFilter)", "(AltUser)", "(AltForced)"};
    text += kFix[Mode1 & 0x07];
    text += kAltitudeHold[(Mode1 >> 4) & 0x03];
    return;
  }
  const int fix = Mode1 & 0x7F;
  switch (fix) {
    case 0:
      text += "None";
      break;
    case 4:
      text += "Full 3D";
      break;
    case 5:
      text += "Point 2D";
      break;
    case 6:
      text += "Point 3D";
      break;
    case 7:
      text += (Mode2 & kMode2SensorDr) != 0 ? "DR using sensor" : "DR";
      break;
    default: {
      char count[16];
      std::snprintf(count, sizeof count, "%d SV", fix);
      text += count;
      break;
    }
  }
}

}  // namespace

std::string NavigationModeText(uint8_t Mode1, uint8_t Mode2, int generation) {
  std::string text;
  if ((Mode1 & kMode1BadDop) != 0) {
    text = "Bad DOP";
  } else {
    AppendFixType(Mode1, Mode2, generation, text);
    if ((Mode1 & kMode1Dgps) != 0) text += "+DGPS";
    if ((Mode1 & kMode1DozeCycle) != 0) text += ";DC";
  }
  // These notes are appended after "Bad DOP" too. For example, Mode1 0x40 with Mode2 0x04 gives
  // "Bad DOP, DR timed out".
  if ((Mode2 & kMode2DrTimedOut) != 0) text += ", DR timed out";
  if ((Mode2 & kMode2EditedByUi) != 0) text += ", edited by UI";
  return text;
}

const char* ValidationText(uint8_t Mode2) {
  return (Mode2 & kMode2Validated) != 0 ? "Validated" : "Unvalidated";
}

bool IsUsedInFix(const NavigationSection& section, int satellite) {
  if (satellite == 0) return false;  // 0 marks an empty slot, not a satellite
  // A count above twelve is clamped, so the search never goes past the fix list.
  const int used =
      section.satellitesInFix < kFixSatellites ? section.satellitesInFix : kFixSatellites;
  for (int i = 0; i < used; ++i) {
    if (section.satellites[i] == satellite) return true;
  }
  return false;
}

bool ChannelHasNoSignal(const TrackerSection& section, int slot) {
  if (slot < 0 || slot >= kTrackerChannels) return true;
  int sum = 0;
  // Ten samples add up to at most 2550, so the sum cannot overflow.
  for (uint8_t sample : section.channels[slot].cno) sum += sample;
  return sum == 0;
}
