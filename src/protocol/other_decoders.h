// Decoders of the receiver messages other than navigation and tracking, and the
// collection of almanac and ephemeris polls into the program-wide tables.
#pragma once

#include <cstdint>

#include "protocol/message_record.h"
#include "protocol/program_state.h"
#include "protocol/receive_hooks.h"

void DecodeSoftwareVersion(const uint8_t* payload, int length, SoftwareVersionSection& out);
void DecodeSubframe(const uint8_t* payload, int length, SubframeSection& out);
void DecodeThroughput(const uint8_t* payload, int length, ThroughputSection& out);
void DecodeError(const uint8_t* payload, int length, ErrorSection& out);
void DecodeAck(const uint8_t* payload, int length, AckSection& out);  // 11 and 12
void DecodeAlmanac(const uint8_t* payload, int length, AlmanacSection& out);
void DecodeEphemeris(const uint8_t* payload, int length, EphemerisSection& out);
void DecodeRawDgps(const uint8_t* payload, int length, RawDgpsSection& out);
void DecodeOkToSend(const uint8_t* payload, int length, OkToSendSection& out);
void DecodeRxMgrShort(const uint8_t* payload, int length, RxMgrShortSection& out);
void DecodeRxMgrLong(const uint8_t* payload, int length, RxMgrLongSection& out);
void DecodeDgpsStatus(const uint8_t* payload, int length, DgpsStatusSection& out);
void DecodeDev28(const uint8_t* payload, int length, Dev28Section& out);
void DecodeDev29(const uint8_t* payload, int length, Dev29Section& out);
void DecodeDev30(const uint8_t* payload, int length, Dev30Section& out);
void DecodeDev31(const uint8_t* payload, int length, Dev31Section& out);

// The receiver software generation named by a version text: '1' -> 1, '2' -> 2, else 0.
int GenerationFromVersion(const SoftwareVersionSection& version);

// Almanac and ephemeris polls answer with satellites 1 to 32 in order: satellite 1
// starts a fresh table, satellite 32 completes it.
void CollectAlmanac(const AlmanacSection& almanac, ProgramState& state, ReceiveHooks& hooks);
void CollectEphemeris(const EphemerisSection& ephemeris, ProgramState& state, ReceiveHooks& hooks);

extern const char kInvalidEphemerisText[];
