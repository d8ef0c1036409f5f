/*
 * Decodes the receiver messages other than navigation and tracking, and gathers almanac and
 * ephemeris data. Each decoder wraps the payload in a PayloadReader, zeros the section with
 * ClearSection, then copies fields from fixed big-endian offsets, so a short payload leaves its
 * missing fields zero. CollectAlmanac and CollectEphemeris store one decoded satellite per call
 * into the ProgramState tables. When the last satellite arrives and a file is waiting, they call
 * the matching ReceiveHooks method.
 */
#include "protocol/other_decoders.h"

#include <cstring>

#include "protocol/payload_reader.h"

const char kInvalidEphemerisText[] = "Ephemeris Data contains invalid SVID\n";

namespace {

constexpr int kVersionCharacters = 20;
constexpr int kDgpsEntries = 12;

}  // namespace

void DecodeSoftwareVersion(const uint8_t* payload, int length, SoftwareVersionSection& out) {
  const PayloadReader r(payload, length);
  ClearSection(out);
  out.id = r.U8(0);
  // The 20 characters come from bytes 1 to 20, and a terminator is then put at index 20, so the
  // text always ends within 21 characters.
  for (int i = 0; i < kVersionCharacters; ++i) out.text[i] = static_cast<char>(r.U8(1 + i));
  out.text[kVersionCharacters] = '\0';
}

int GenerationFromVersion(const SoftwareVersionSection& version) {
  // Only the first character decides, and any other character means generation 0.
  if (version.text[0] == '1') return 1;
  if (version.text[0] == '2') return 2;
  return 0;
}

void DecodeSubframe(const uint8_t* payload, int length, SubframeSection& out) {
  const PayloadReader r(payload, length);
  ClearSection(out);
  out.id = r.U8(0);
  out.channel = r.U8(1);
  out.satellite = r.U8(2);
  // The ten 32-bit words start at offsets 3, 7 and on up to 39.
  for (int i = 0; i < 10; ++i) out.words[i] = r.U32(3 + 4 * i);
}

void DecodeThroughput(const uint8_t* payload, int length, ThroughputSection& out) {
  const PayloadReader r(payload, length);
  ClearSection(out);
  out.id = r.U8(0);
  out.segStatMax = r.U16(1);
  out.latency = r.U16(3);
  out.aveTrkTime = r.U16(5);
  out.navComplete = r.U16(7);
}

void DecodeError(const uint8_t* payload, int length, ErrorSection& out) {
  const PayloadReader r(payload, length);
  ClearSection(out);
  out.id = r.U8(0);
  out.code = r.U16(1);
  const int count = r.U16(3);
  // The announced count is capped at kErrorParameters. A count of 0 reads no parameters, and the
  // rest stay zero from ClearSection.
  out.count = static_cast<uint16_t>(count < kErrorParameters ? count : kErrorParameters);
  for (int i = 0; i < out.count; ++i) out.params[i] = r.U32(5 + 4 * i);
}

void DecodeAck(const uint8_t* payload, int length, AckSection& out) {
  const PayloadReader r(payload, length);
  ClearSection(out);
  out.id = r.U8(0);
  out.commandId = r.U8(1);
}

void DecodeAlmanac(const uint8_t* payload, int length, AlmanacSection& out) {
  const PayloadReader r(payload, length);
  ClearSection(out);
  out.id = r.U8(0);
  out.satellite = r.U8(1);
  // The words are 16 bits each, starting at offset 2.
  for (int i = 0; i < kAlmanacWords; ++i) out.words[i] = r.U16(2 + 2 * i);
}

void DecodeEphemeris(const uint8_t* payload, int length, EphemerisSection& out) {
  const PayloadReader r(payload, length);
  ClearSection(out);
  out.id = r.U8(0);
  out.satellite = r.U8(1);
  for (int i = 0; i < kEphemerisWords; ++i) out.words[i] = r.U16(2 + 2 * i);
}

void CollectAlmanac(const AlmanacSection& almanac, ProgramState& state, ReceiveHooks& hooks) {
  const int satellite = almanac.satellite;
  // Satellite numbers outside 1 to kCollectionSatellites are dropped without any message, unlike
  // ephemeris.
  if (satellite < 1 || satellite > kCollectionSatellites) return;
  // Satellite 1 wipes the whole table, so a new poll never mixes with rows from the last one.
  // Satellites missing from the sequence stay zero.
  if (satellite == 1) std::memset(state.AlmanacTable, 0, sizeof state.AlmanacTable);
  std::memcpy(state.AlmanacTable[satellite - 1], almanac.words, sizeof almanac.words);
  // The hook fires only when both conditions hold: the last satellite has arrived and a file name
  // is pending. Otherwise the table fills silently.
  if (satellite == kCollectionSatellites && !state.pendingAlmanacFile.empty()) {
    hooks.AlmanacComplete();
  }
}

void CollectEphemeris(const EphemerisSection& ephemeris, ProgramState& state, ReceiveHooks& hooks) {
  const int satellite = ephemeris.satellite;
  // A bad satellite number is both logged and traced with the same text, and the table is left
  // untouched.
  if (satellite < 1 || satellite > kCollectionSatellites) {
    hooks.LogText(kInvalidEphemerisText);
    hooks.TraceText(kInvalidEphemerisText);
    return;
  }
  if (satellite == 1) std::memset(state.EphemerisTable, 0, sizeof state.EphemerisTable);
  std::memcpy(state.EphemerisTable[satellite - 1], ephemeris.words, sizeof ephemeris.words);
  if (satellite == kCollectionSatellites && !state.pendingEphemerisFile.empty()) {
    hooks.EphemerisComplete();
  }
}

void DecodeRawDgps(const uint8_t* payload, int length, RawDgpsSection& out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const PayloadReader r(payload, length);
  ClearSection(out);
  out.id = r.U8(0);
  const int count = r.U16(1);
  // A zero count or a count with its top bit set leaves hex empty, since ClearSection already
  // zeroed its first byte.
  if (count == 0 || (count & 0x8000) != 0) return;
  // Only the bytes actually present are shown, however many the message announces.
  int present = r.Length() - 3;
  // For example, with a 10-byte payload and a count of 20, only 7 bytes are shown.
  if (present > count) present = count;
  int next = 0;
  // Each pass writes two digits and keeps room for the terminator, so at most (sizeof hex - 1) / 2
  // bytes appear.
  for (int i = 0; i < present && next + 2 < static_cast<int>(sizeof out.hex); ++i) {
    const uint8_t b = r.U8(3 + i);
    // The high nibble comes first in upper-case digits, so 0x3C becomes "3C".
    out.hex[next++] = kDigits[b >> 4];
    out.hex[next++] = kDigits[b & 0x0F];
  }
  out.hex[next] = '\0';
}

void DecodeOkToSend(const uint8_t* payload, int length, OkToSendSection& out) {
  const PayloadReader r(payload, length);
  ClearSection(out);
  out.id = r.U8(0);
  out.flag = r.U8(1);
}

void DecodeRxMgrShort(const uint8_t* payload, int length, RxMgrShortSection& out) {
  const PayloadReader r(payload, length);
  ClearSection(out);
  out.id = r.U8(0);
  out.altConstraint = r.U8(1);
  out.altMode = r.U8(2);
  out.altSource = r.U8(3);
  out.altitude = r.S16(4);
  out.degradedMode = r.U8(6);
  out.degradedTimeout = r.U8(7);
  out.drTimeout = r.U8(8);
  out.trackSmoothMode = r.U8(9);
  out.dopMaskMode = r.U8(10);
  out.dgpsMode = r.U8(11);
  out.dgpsTimeout = r.U8(12);
  // The fields are packed with no alignment, so the 16-bit elevMask sits at the odd offset 13.
  out.elevMask = r.S16(13);
  out.powerMask = r.U8(15);
  out.editResidualThreshold = r.S16(16);
  out.steadyDetectThreshold = r.U8(18);
  out.staticNavThreshold = r.U8(19);
  out.lpState = r.U8(20);
  out.lpDutyCycle = r.U8(21);
  out.lpOnTime = r.S16(22);
}

void DecodeRxMgrLong(const uint8_t* payload, int length, RxMgrLongSection& out) {
  const PayloadReader r(payload, length);
  ClearSection(out);
  out.id = r.U8(0);
  // Each offset follows the width of the field before it. stored1 spans bytes 1 to 4, so altMode
  // starts at 5.
  out.stored1 = r.U32(1);
  out.altMode = r.U8(5);
  out.altSource = r.U8(6);
  out.altitude = r.S16(7);
  out.degradedMode = r.U8(9);
  out.degradedTimeout = r.U8(10);
  out.drTimeout = r.U8(11);
  out.trkSmoothMode = r.U8(12);
  out.staticNav = r.U8(13);
  out.threeSvLsq = r.U8(14);
  out.stored15 = r.U32(15);
  out.dopMaskMode = r.U8(19);
  out.elevMask = r.S16(20);
  out.pwrMask = r.U8(22);
  out.stored23 = r.U32(23);
  out.dgpsSrc = r.U8(27);
  out.dgpsMode = r.U8(28);
  out.dgpsTimeout = r.U8(29);
  out.stored30 = r.U32(30);
  out.wakeOnCall = r.U8(34);
  out.lpOnTime = r.U32(35);
  out.lpCyclePeriod = r.U32(39);
  out.userTasks = r.U8(43);
  out.userTaskPeriod = r.U32(44);
  out.dozeCycle = r.U8(48);
  out.maxAcqTime = r.U32(49);
  out.maxOffTime = r.U32(53);
  out.stored57 = r.U32(57);
  // The last field spans bytes 61 to 64, so a full payload is 65 bytes.
  out.stored61 = r.U32(61);
}

void DecodeDgpsStatus(const uint8_t* payload, int length, DgpsStatusSection& out) {
  const PayloadReader r(payload, length);
  ClearSection(out);
  out.id = r.U8(0);
  out.source = r.U8(1);
  out.frequency = r.U32(2);
  out.bitRate = r.U8(6);
  out.status = r.U8(7);
  out.magnitude = r.S32(8);
  out.strength = r.S16(12);
  out.snr = r.S16(14);
  // Each of the 12 entries takes 3 bytes, a satellite byte then a signed 16-bit correction. Entry
  // i starts at 16 + 3i, and the last one ends at byte 51.
  for (int i = 0; i < kDgpsEntries; ++i) {
    out.satellites[i] = r.U8(16 + 3 * i);
    out.corrections[i] = r.S16(17 + 3 * i);
  }
}

void DecodeDev28(const uint8_t* payload, int length, Dev28Section& out) {
  const PayloadReader r(payload, length);
  ClearSection(out);
  out.id = r.U8(0);
  out.at1 = r.U8(1);
  out.at2 = r.U32(2);
  out.at6 = r.U8(6);
  // Doubles come through PayloadReader::Double, which puts the second 32-bit word on top.
  out.at7 = r.Double(7);
  out.at15 = r.Double(15);
  out.at23 = r.Float(23);
  out.at27 = r.Double(27);
  out.at35 = r.U16(35);
  out.at37 = r.U8(37);
  for (int i = 0; i < 10; ++i) out.at38[i] = r.U8(38 + i);
  // Short payloads leave the tail zero; the reader gives zeros past the end.
  out.at48 = r.U16(48);
  out.at50 = r.U16(50);
  out.at52 = r.S16(52);
  out.at54 = r.U8(54);
  out.at55 = r.U8(55);
}

void DecodeDev29(const uint8_t* payload, int length, Dev29Section& out) {
  const PayloadReader r(payload, length);
  ClearSection(out);
  out.id = r.U8(0);
  out.at1 = r.S16(1);
  out.at3 = r.S16(3);
  out.at5 = r.U8(5);
  // The five floats sit at offsets 6, 10, 14, 18 and 22.
  for (int i = 0; i < 5; ++i) out.at6[i] = r.Float(6 + 4 * i);
}

void DecodeDev30(const uint8_t* payload, int length, Dev30Section& out) {
  const PayloadReader r(payload, length);
  ClearSection(out);
  out.id = r.U8(0);
  out.at1 = r.U8(1);
  out.at2 = r.Double(2);
  // The two groups of three doubles start at 10 and 34, each 8 bytes apart, so at58 follows at58.
  for (int i = 0; i < 3; ++i) out.at10[i] = r.Double(10 + 8 * i);
  for (int i = 0; i < 3; ++i) out.at34[i] = r.Double(34 + 8 * i);
  out.at58 = r.Double(58);
  out.at66 = r.Float(66);
  out.at70 = r.U8(70);
  for (int i = 0; i < 3; ++i) out.at71[i] = r.Float(71 + 4 * i);
}

void DecodeDev31(const uint8_t* payload, int length, Dev31Section& out) {
  const PayloadReader r(payload, length);
  ClearSection(out);
  out.id = r.U8(0);
  out.at1 = r.U8(1);
  out.at2 = r.U8(2);
  out.at3 = r.U8(3);
  out.at4 = r.Float(4);
  out.at8 = r.U8(8);
  for (int i = 0; i < 3; ++i) out.at9[i] = r.S16(9 + 2 * i);
  out.at15 = r.U8(15);
  out.at16 = r.U8(16);
  for (int i = 0; i < 3; ++i) out.at17[i] = r.S16(17 + 2 * i);
  out.at23 = r.U8(23);
  out.at24 = r.S16(24);
  out.at26 = r.S16(26);
  out.at28 = r.S16(28);
  out.at30 = r.U8(30);
  out.at31 = r.S16(31);
  out.at33 = r.U8(33);
  out.at34 = r.S16(34);
  out.at36 = r.U8(36);
  out.at37 = r.S16(37);
  // The three doubles sit at 39, 47 and 55, and at63 follows them.
  for (int i = 0; i < 3; ++i) out.at39[i] = r.Double(39 + 8 * i);
  out.at63 = r.U8(63);
  out.at64 = r.Double(64);
  out.at72 = r.S16(72);
  out.at74 = r.U8(74);
  out.at75 = r.Double(75);
  // The last byte is 83, so a full payload is 84 bytes.
  out.at83 = r.U8(83);
}
