// Texts and queries the views derive from the navigation and tracker sections.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/message_record.h"

// The navigation mode as shown to the user; the reading of the fix type depends on the
// receiver software generation.
std::string NavigationModeText(uint8_t Mode1, uint8_t Mode2, int generation);

// "Validated" or "Unvalidated".
const char* ValidationText(uint8_t Mode2);

// Whether `satellite` is among the first satellitesInFix entries of the fix list.
bool IsUsedInFix(const NavigationSection& section, int satellite);

// Whether the ten C/No samples of tracker slot `slot` (0..11) add up to zero. Slots
// outside the table have no signal.
bool ChannelHasNoSignal(const TrackerSection& section, int slot);
