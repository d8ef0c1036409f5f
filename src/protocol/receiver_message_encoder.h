// The receiver's side of the protocol: each function turns a section back into the
// exact payload the receiver sends, so that decoding it yields the same section. Used
// by tests, the synthetic captures and the receiver simulator.
//
// Navigation and tracker payloads take their identifier from the section (1 or 2,
// 3 or 4); every other payload carries its fixed identifier.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/message_record.h"

using Payload = std::vector<uint8_t>;

// All 12 satellite slots (41 bytes).
Payload EncodeNavigation(const NavigationSection& section);
// All 12 channel blocks (188 bytes): the decoder walks the blocks, not the count, so
// this is the form that reproduces every slot.
Payload EncodeTracker(const TrackerSection& section);
// min(channelCount, 12) blocks; each carries the slot's first C/No sample.
Payload EncodeCompactTracker(const TrackerSection& section);
// 51 bytes, or 45 without the last four fields.
Payload EncodeRawTrack(const RawTrackSection& section, bool withTail);
// Up to 20 characters of `text`, zero-padded.
Payload EncodeSoftwareVersion(const char* text);
Payload EncodeClockStatus(const ClockStatusSection& section);
Payload EncodeSubframe(const SubframeSection& section);
Payload EncodeThroughput(const ThroughputSection& section);
// min(count, 60) parameters.
Payload EncodeError(const ErrorSection& section);
Payload EncodeAck(uint8_t commandId);
Payload EncodeNak(uint8_t commandId);
// min(count, 33) entries.
Payload EncodeVisibleList(const VisibleListSection& section);
Payload EncodeAlmanac(const AlmanacSection& section);
Payload EncodeEphemeris(const EphemerisSection& section);
// At most 252 data bytes fit in one payload; more are cut off.
Payload EncodeRawDgps(const std::vector<uint8_t>& data);
Payload EncodeOkToSend(uint8_t flag);
Payload EncodeRxMgrShort(const RxMgrShortSection& section);
Payload EncodeRxMgrLong(const RxMgrLongSection& section);
Payload EncodeDgpsStatus(const DgpsStatusSection& section);
Payload EncodeDev28(const Dev28Section& section);
Payload EncodeDev29(const Dev29Section& section);
Payload EncodeDev30(const Dev30Section& section);
Payload EncodeDev31(const Dev31Section& section);
// Text carried in a binary message (id 255); at most 254 characters.
Payload EncodeText(const std::string& text);
