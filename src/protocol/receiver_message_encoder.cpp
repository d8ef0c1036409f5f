/*
 * Builds receiver payloads byte by byte. Each encoder starts a PayloadWriter with the message
 * identifier, appends the section's fields in wire order and hands the finished vector out with
 * Take. Integers go most significant byte first. Floats go as their IEEE bit pattern in the same
 * order, and doubles as two such 32-bit halves, low half first. The error and visible-list
 * encoders cap their count with Limited before writing it, so the count matches the entries that
 * follow; the compact tracker writes its count as given. The reserve passed to each writer is only
 * a capacity hint, never a bound on what is written.
 */
#include "protocol/receiver_message_encoder.h"

#include <cstring>

namespace {

// The largest payload one frame carries. Text and raw DGPS data are cut to fit it, counting their
// one- and three-byte heads.
constexpr size_t kMaxPayload = 255;

class PayloadWriter {
 public:
  // The identifier is always the first byte; reserve only sets the capacity.
  explicit PayloadWriter(uint8_t id, size_t reserve = 64) {
    bytes_.reserve(reserve);
    bytes_.push_back(id);
  }
  void U8(uint8_t v) { bytes_.push_back(v); }
  // Big-endian: 0x1234 goes out as 0x12 then 0x34.
  void U16(uint16_t v) {
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
    bytes_.push_back(static_cast<uint8_t>(v));
  }
  // Signed values go out as their two's-complement bit pattern, so -2 becomes FF FE.
  void S16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v >> 16));
    U16(static_cast<uint16_t>(v));
  }
  void S32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  // The float's IEEE bits are written like a U32, so 1.0f becomes 3F 80 00 00.
  void Float(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    U32(bits);
  }
  // Low-order word first, as the receiver sends it.
  void Double(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Each 32-bit half is itself big-endian, so 1.0 (bits 3FF0000000000000) goes out as 00 00 00
    // 00 3F F0 00 00.
    U32(static_cast<uint32_t>(bits));
    U32(static_cast<uint32_t>(bits >> 32));
  }
  // Moves the bytes out, so call it once, as the last step of an encoder.
  Payload Take() { return std::move(bytes_); }

 private:
  Payload bytes_;
};

int Limited(int value, int limit) {
  return value < limit ? value : limit;
}

// The head of a channel block, alike in the full and the compact tracker payloads.
void WriteChannelHead(PayloadWriter& w, const TrackerChannel& c) {
  w.U8(c.satellite);
  w.U8(c.azimuth);
  w.U8(c.elevation);
  w.U16(c.state);
}

// Almanac and ephemeris payloads: the satellite, then its data words.
template <typename Section>
Payload EncodeSatelliteWords(uint8_t id, const Section& s) {
  // The reserve covers the identifier, the satellite byte and two bytes per data word.
  PayloadWriter w(id, 2 + 2 * (sizeof s.words / sizeof s.words[0]));
  w.U8(s.satellite);
  for (uint16_t word : s.words) w.U16(word);
  return w.Take();
}

}  // namespace

Payload EncodeNavigation(const NavigationSection& s) {
  // 41 bytes: the identifier, 12 of position, 6 of velocity, the two mode bytes and hdop, 2 of
  // week, 4 of time of week, the fix count and 12 satellite slots. Every slot is written, whatever
  // satellitesInFix says.
  PayloadWriter w(s.id, 41);
  w.S32(s.x);
  w.S32(s.y);
  w.S32(s.z);
  w.S16(s.vx);
  w.S16(s.vy);
  w.S16(s.vz);
  w.U8(s.Mode1);
  w.U8(s.hdop);
  w.U8(s.Mode2);
  w.U16(s.week);
  w.U32(s.tow);
  w.U8(s.satellitesInFix);
  for (uint8_t satellite : s.satellites) w.U8(satellite);
  return w.Take();
}

Payload EncodeTracker(const TrackerSection& s) {
  // 8 bytes of head (identifier, week, time of week, count) plus 15 per channel: the 5-byte block
  // head and, by the 188-byte total, 10 C/No samples. Every channel is written, since channelCount
  // is copied but does not limit the blocks.
  PayloadWriter w(s.id, 8 + 15 * kTrackerChannels);
  w.U16(s.week);
  w.U32(s.tow);
  w.U8(s.channelCount);
  for (const TrackerChannel& c : s.channels) {
    WriteChannelHead(w, c);
    for (uint8_t sample : c.cno) w.U8(sample);
  }
  return w.Take();
}

Payload EncodeCompactTracker(const TrackerSection& s) {
  // The identifier is always 23, whatever s.id holds. The count byte is written as given while the
  // blocks are capped at kTrackerChannels, so a count of 15 gives a count byte of 15 followed by
  // 12 blocks of 6 bytes.
  PayloadWriter w(23, 2 + 6 * kTrackerChannels);
  w.U8(s.channelCount);
  const int blocks = Limited(s.channelCount, kTrackerChannels);
  for (int i = 0; i < blocks; ++i) {
    const TrackerChannel& c = s.channels[i];
    WriteChannelHead(w, c);
    w.U8(c.cno[0]);
  }
  return w.Take();
}

Payload EncodeRawTrack(const RawTrackSection& s, bool withTail) {
  // The field names give their byte offsets, with the identifier at 0. at35 runs to offset 44, so
  // the payload is 45 bytes without the tail and 51 with it.
  PayloadWriter w(5, 51);
  w.S32(s.at1);
  w.S16(s.at5);
  w.S16(s.at7);
  w.S32(s.at9);
  w.S16(s.at13);
  w.S16(s.at15);
  w.S32(s.at17);
  w.S32(s.at21);
  w.S32(s.at25);
  w.S32(s.at29);
  w.S16(s.at33);
  for (uint8_t b : s.at35) w.U8(b);
  if (withTail) {
    w.U8(s.at45);
    w.U8(s.at46);
    w.S16(s.at47);
    w.S16(s.at49);
  }
  return w.Take();
}

Payload EncodeSoftwareVersion(const char* text) {
  PayloadWriter w(6, 21);
  // A null text gives twenty zero bytes. Once a zero is met, every later byte is zero and text is
  // not read past it, so a shorter string is enough; a longer one is cut at 20.
  bool ended = text == nullptr;
  for (size_t i = 0; i < 20; ++i) {
    if (!ended && text[i] == '\0') ended = true;
    w.U8(ended ? 0 : static_cast<uint8_t>(text[i]));
  }
  return w.Take();
}

Payload EncodeClockStatus(const ClockStatusSection& s) {
  // 20 bytes: identifier, week, time of week, satellite count and three 32-bit words.
  PayloadWriter w(7, 20);
  w.U16(s.week);
  w.U32(s.tow);
  w.U8(s.svCount);
  w.U32(s.drift);
  w.U32(s.bias);
  w.U32(s.estGpsTime);
  return w.Take();
}

Payload EncodeSubframe(const SubframeSection& s) {
  PayloadWriter w(8, 43);
  w.U8(s.channel);
  w.U8(s.satellite);
  for (uint32_t word : s.words) w.U32(word);
  return w.Take();
}

Payload EncodeThroughput(const ThroughputSection& s) {
  PayloadWriter w(9, 9);
  w.U16(s.segStatMax);
  w.U16(s.latency);
  w.U16(s.aveTrkTime);
  w.U16(s.navComplete);
  return w.Take();
}

Payload EncodeError(const ErrorSection& s) {
  // The capped count is also what goes into the payload. A count of 70 gives a count word of 60
  // and 60 parameters, 5 + 240 = 245 bytes.
  const int count = Limited(s.count, kErrorParameters);
  PayloadWriter w(10, 5 + 4 * static_cast<size_t>(count));
  w.U16(s.code);
  w.U16(static_cast<uint16_t>(count));
  for (int i = 0; i < count; ++i) w.U32(s.params[i]);
  return w.Take();
}

// Two-byte payloads, here and in EncodeNak and EncodeOkToSend: the identifier and one value.
Payload EncodeAck(uint8_t commandId) {
  return {11, commandId};
}
Payload EncodeNak(uint8_t commandId) {
  return {12, commandId};
}

Payload EncodeVisibleList(const VisibleListSection& s) {
  // The capped value is the one written as the count, so 33 entries make 2 + 165 = 167 bytes.
  const int count = Limited(s.count, kVisibleListEntries);
  PayloadWriter w(13, 2 + 5 * static_cast<size_t>(count));
  w.U8(static_cast<uint8_t>(count));
  for (int i = 0; i < count; ++i) {
    w.U8(s.entries[i].satellite);
    w.S16(s.entries[i].azimuth);
    w.S16(s.entries[i].elevation);
  }
  return w.Take();
}

// Almanac (14) and ephemeris (15) share one layout: the satellite byte, then every data word
// big-endian.
Payload EncodeAlmanac(const AlmanacSection& s) {
  return EncodeSatelliteWords(14, s);
}

Payload EncodeEphemeris(const EphemerisSection& s) {
  return EncodeSatelliteWords(15, s);
}

Payload EncodeRawDgps(const std::vector<uint8_t>& data) {
  // The identifier and the 16-bit length leave 252 data bytes. 300 bytes of input give a length
  // field of 252 and a 255-byte payload.
  const size_t n = data.size() < kMaxPayload - 3 ? data.size() : kMaxPayload - 3;
  PayloadWriter w(17, 3 + n);
  w.U16(static_cast<uint16_t>(n));
  for (size_t i = 0; i < n; ++i) w.U8(data[i]);
  return w.Take();
}

Payload EncodeOkToSend(uint8_t flag) {
  return {18, flag};
}

Payload EncodeRxMgrShort(const RxMgrShortSection& s) {
  // 24 bytes. The long form below shares identifier 19 and differs in length (65 bytes) and
  // layout.
  PayloadWriter w(19, 24);
  w.U8(s.altConstraint);
  w.U8(s.altMode);
  w.U8(s.altSource);
  w.S16(s.altitude);
  w.U8(s.degradedMode);
  w.U8(s.degradedTimeout);
  w.U8(s.drTimeout);
  w.U8(s.trackSmoothMode);
  w.U8(s.dopMaskMode);
  w.U8(s.dgpsMode);
  w.U8(s.dgpsTimeout);
  w.S16(s.elevMask);
  w.U8(s.powerMask);
  w.S16(s.editResidualThreshold);
  w.U8(s.steadyDetectThreshold);
  w.U8(s.staticNavThreshold);
  w.U8(s.lpState);
  w.U8(s.lpDutyCycle);
  w.S16(s.lpOnTime);
  return w.Take();
}

Payload EncodeRxMgrLong(const RxMgrLongSection& s) {
  // Each storedN word sits at byte offset N, as the fields before it add up: stored1 right after
  // the identifier, stored15 after threeSvLsq, and so on up to stored61, which ends the 65 bytes.
  PayloadWriter w(19, 65);
  w.U32(s.stored1);
  w.U8(s.altMode);
  w.U8(s.altSource);
  w.S16(s.altitude);
  w.U8(s.degradedMode);
  w.U8(s.degradedTimeout);
  w.U8(s.drTimeout);
  w.U8(s.trkSmoothMode);
  w.U8(s.staticNav);
  w.U8(s.threeSvLsq);
  w.U32(s.stored15);
  w.U8(s.dopMaskMode);
  w.S16(s.elevMask);
  w.U8(s.pwrMask);
  w.U32(s.stored23);
  w.U8(s.dgpsSrc);
  w.U8(s.dgpsMode);
  w.U8(s.dgpsTimeout);
  w.U32(s.stored30);
  w.U8(s.wakeOnCall);
  w.U32(s.lpOnTime);
  w.U32(s.lpCyclePeriod);
  w.U8(s.userTasks);
  w.U32(s.userTaskPeriod);
  w.U8(s.dozeCycle);
  w.U32(s.maxAcqTime);
  w.U32(s.maxOffTime);
  w.U32(s.stored57);
  w.U32(s.stored61);
  return w.Take();
}

Payload EncodeDgpsStatus(const DgpsStatusSection& s) {
  // 52 bytes: a 16-byte head, then 12 slots of 3 bytes each, satellite and correction interleaved
  // rather than in two separate runs.
  PayloadWriter w(27, 52);
  w.U8(s.source);
  w.U32(s.frequency);
  w.U8(s.bitRate);
  w.U8(s.status);
  w.S32(s.magnitude);
  w.S16(s.strength);
  w.S16(s.snr);
  for (int i = 0; i < 12; ++i) {
    w.U8(s.satellites[i]);
    w.S16(s.corrections[i]);
  }
  return w.Take();
}

Payload EncodeDev28(const Dev28Section& s) {
  // Here and in Dev29 to Dev31, each atN field starts at byte N, and doubles keep the
  // low-word-first order of Double.
  PayloadWriter w(28, 56);
  w.U8(s.at1);
  w.U32(s.at2);
  w.U8(s.at6);
  w.Double(s.at7);
  w.Double(s.at15);
  w.Float(s.at23);
  w.Double(s.at27);
  w.U16(s.at35);
  w.U8(s.at37);
  for (uint8_t b : s.at38) w.U8(b);
  w.U16(s.at48);
  w.U16(s.at50);
  w.S16(s.at52);
  w.U8(s.at54);
  w.U8(s.at55);
  return w.Take();
}

Payload EncodeDev29(const Dev29Section& s) {
  PayloadWriter w(29, 26);
  w.S16(s.at1);
  w.S16(s.at3);
  w.U8(s.at5);
  for (float f : s.at6) w.Float(f);
  return w.Take();
}

Payload EncodeDev30(const Dev30Section& s) {
  PayloadWriter w(30, 83);
  w.U8(s.at1);
  w.Double(s.at2);
  for (double d : s.at10) w.Double(d);
  for (double d : s.at34) w.Double(d);
  w.Double(s.at58);
  w.Float(s.at66);
  w.U8(s.at70);
  for (float f : s.at71) w.Float(f);
  return w.Take();
}

Payload EncodeDev31(const Dev31Section& s) {
  PayloadWriter w(31, 84);
  w.U8(s.at1);
  w.U8(s.at2);
  w.U8(s.at3);
  w.Float(s.at4);
  w.U8(s.at8);
  for (int16_t v : s.at9) w.S16(v);
  w.U8(s.at15);
  w.U8(s.at16);
  for (int16_t v : s.at17) w.S16(v);
  w.U8(s.at23);
  w.S16(s.at24);
  w.S16(s.at26);
  w.S16(s.at28);
  w.U8(s.at30);
  w.S16(s.at31);
  w.U8(s.at33);
  w.S16(s.at34);
  w.U8(s.at36);
  w.S16(s.at37);
  for (double d : s.at39) w.Double(d);
  w.U8(s.at63);
  w.Double(s.at64);
  w.S16(s.at72);
  w.U8(s.at74);
  w.Double(s.at75);
  w.U8(s.at83);
  return w.Take();
}

Payload EncodeText(const std::string& text) {
  // Capped at 254 characters so the payload fits with the 255 identifier. The bytes go in as they
  // are, with no terminating zero.
  const size_t n = text.size() < kMaxPayload - 1 ? text.size() : kMaxPayload - 1;
  Payload payload;
  payload.reserve(n + 1);
  payload.push_back(255);
  payload.insert(payload.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
  return payload;
}
