// Decoders of the navigation and tracking messages (ids 1, 2, 3, 4, 5, 7, 13, 23).
// Each fills its whole section from (payload, length); bytes past `length` read as zero
// and nothing beyond the section's fixed limits is written.
#pragma once

#include <cstdint>

#include "protocol/message_record.h"

void DecodeNavigation(const uint8_t* payload, int length, NavigationSection& out);
void DecodeTracker(const uint8_t* payload, int length, TrackerSection& out);
void DecodeCompactTracker(const uint8_t* payload, int length, TrackerSection& out);
void DecodeRawTrack(const uint8_t* payload, int length, RawTrackSection& out);
void DecodeClockStatus(const uint8_t* payload, int length, ClockStatusSection& out);
void DecodeVisibleList(const uint8_t* payload, int length, VisibleListSection& out);

// Mean of the non-zero samples, 0 when every sample is zero.
uint8_t AverageOfSamples(const uint8_t (&cno)[10]);
