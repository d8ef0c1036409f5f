/*
 * Unpacks the payloads of navigation, tracker, raw-track, clock-status and visible-list messages
 * into their record sections. Each decoder clears its section first, so any field or slot that the
 * payload does not reach stays zero. Fields are read through PayloadReader at fixed byte offsets.
 * The tracker decoders also compute each channel's average C/No with MeanOfTen, which averages
 * only the samples that are not zero.
 */
#include "protocol/navigation_decoders.h"

#include <cstring>

#include "protocol/payload_reader.h"

namespace {

constexpr int kTrackerHeader = 8;
constexpr int kCompactHeader = 2;
constexpr int kCompactBlock = 6;
constexpr int kRawTrackWithoutTail = 45;

// Inlined where a tracker block is decoded: twelve calls a record.
inline uint8_t MeanOfTen(const uint8_t* cno) {
  // Eight samples in one word: their sum in four 16-bit lanes, and a 1 in each byte
  // whose sample is not zero, added up by one multiplication.
  constexpr uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
  // The byte order of `head` does not matter, because the sum and the count treat all eight bytes
  // alike.
  constexpr uint64_t kSevenBits = 0x7F7F7F7F7F7F7F7Full;
  uint64_t head;
  std::memcpy(&head, cno, sizeof head);
  // Each 16-bit lane adds two bytes, so it holds at most 510 and never carries into the next lane.
  const uint64_t lanes = (head & kLowBytes) + ((head >> 8) & kLowBytes);
  const unsigned sum = static_cast<unsigned>((lanes & 0xFFFF) + ((lanes >> 16) & 0xFFFF) +
                                             ((lanes >> 32) & 0xFFFF) + (lanes >> 48)) +
                       cno[8] + cno[9];
  // For each byte, adding 0x7F to its low seven bits sets bit 7 when any of them is set, and ORing
  // with the byte itself covers bit 7. Shifting right by 7 then leaves a 1 for each nonzero byte.
  // The multiplication gathers the eight flags into the top byte.
  const uint64_t nonZero = (((head & kSevenBits) + kSevenBits) | head) >> 7 & 0x0101010101010101ull;
  const unsigned used = static_cast<unsigned>((nonZero * 0x0101010101010101ull) >> 56) +
                        (cno[8] != 0) + (cno[9] != 0);
  if (used == 0) return 0;
  // A division by 1 to 10 as a multiplication: exact for every sum up to 8198, and ten
  // samples add up to at most 2550.
  static constexpr uint32_t kReciprocal[11] = {0,          65536 + 1, 32768 + 1, 21845 + 1,
                                               16384 + 1,  13107 + 1, 10922 + 1, 9362 + 1,
                                               8192 + 1,   7281 + 1,  6553 + 1};
  // For example, samples 40 and 40 with the other eight at 0 give sum 80 and used 2. Then 80 ×
  // 32769 >> 16 = 40.
  return static_cast<uint8_t>((sum * kReciprocal[used]) >> 16);
}

}  // namespace

uint8_t AverageOfSamples(const uint8_t (&cno)[10]) {
  return MeanOfTen(cno);
}

void DecodeNavigation(const uint8_t* payload, int length, NavigationSection& out) {
  const PayloadReader r(payload, length);
  ClearSection(out);
  out.id = r.U8(0);
  out.x = r.S32(1);
  out.y = r.S32(5);
  out.z = r.S32(9);
  out.vx = r.S16(13);
  out.vy = r.S16(15);
  out.vz = r.S16(17);
  out.Mode1 = r.U8(19);
  out.hdop = r.U8(20);
  out.Mode2 = r.U8(21);
  out.week = r.U16(22);
  out.tow = r.U32(24);
  out.satellitesInFix = r.U8(28);
  // The fix list stops at the end of the payload. For example, a length of 35 fills six satellites
  // and leaves the rest 0.
  for (int i = 0; i < kFixSatellites && 29 + i < r.Length(); ++i) {
    out.satellites[i] = r.U8(29 + i);
  }
}

void DecodeTracker(const uint8_t* payload, int length, TrackerSection& out) {
  const PayloadReader r(payload, length);
  ClearSection(out);
  out.id = r.U8(0);
  out.week = r.U16(1);
  out.tow = r.U32(3);
  out.channelCount = r.U8(7);
  // The channel count is not trusted: blocks are read for as long as bytes remain.
  int remaining = r.Length() - kTrackerHeader;
  int offset = kTrackerHeader;
  // Each block is 15 bytes: 5 of position and state, then 10 samples. For example, a length of 30
  // leaves 22 bytes after the header. Slot 0 is filled whole, and slot 1 gets its 5 header bytes
  // and then only 2 samples.
  for (int slot = 0; remaining > 0 && slot < kTrackerChannels; ++slot) {
    TrackerChannel& channel = out.channels[slot];
    channel.satellite = r.U8(offset);
    channel.azimuth = r.U8(offset + 1);
    channel.elevation = r.U8(offset + 2);
    channel.state = r.U16(offset + 3);
    offset += 5;
    remaining -= 5;
    if (remaining >= 10) {  // a whole block: its samples in one copy, averaged where read
      std::memcpy(channel.cno, payload + offset, sizeof channel.cno);
      channel.AverageCNo = MeanOfTen(payload + offset);
      offset += 10;
      remaining -= 10;
    } else {
      for (int k = 0; k < 10 && remaining > 0; ++k) {
        channel.cno[k] = r.U8(offset);
        ++offset;
        --remaining;
      }
      channel.AverageCNo = AverageOfSamples(channel.cno);
    }
  }
}

void DecodeCompactTracker(const uint8_t* payload, int length, TrackerSection& out) {
  const PayloadReader r(payload, length);
  ClearSection(out);
  out.id = r.U8(0);
  out.channelCount = r.U8(1);
  // The loop stops at twelve slots, at the sent count, or at the last whole 6-byte block,
  // whichever comes first. For example, a length of 20 holds three blocks.
  for (int slot = 0; slot < kTrackerChannels && slot < out.channelCount &&
                     kCompactHeader + (slot + 1) * kCompactBlock <= r.Length();
       ++slot) {
    const int offset = kCompactHeader + slot * kCompactBlock;
    TrackerChannel& channel = out.channels[slot];
    channel.satellite = r.U8(offset);
    channel.azimuth = r.U8(offset + 1);
    channel.elevation = r.U8(offset + 2);
    channel.state = r.U16(offset + 3);
    const uint8_t cno = r.U8(offset + 5);
    // The one C/No value fills all ten samples, so the average and the no-signal test both see it
    // as a steady signal.
    for (uint8_t& sample : channel.cno) sample = cno;
    channel.AverageCNo = cno;
  }
}

void DecodeRawTrack(const uint8_t* payload, int length, RawTrackSection& out) {
  const PayloadReader r(payload, length);
  ClearSection(out);
  out.id = r.U8(0);
  out.at1 = r.S32(1);
  out.at5 = r.S16(5);
  out.at7 = r.S16(7);
  out.at9 = r.S32(9);
  out.at13 = r.S16(13);
  out.at15 = r.S16(15);
  out.at17 = r.S32(17);
  out.at21 = r.S32(21);
  out.at25 = r.S32(25);
  out.at29 = r.S32(29);
  out.at33 = r.S16(33);
  for (int i = 0; i < 10; ++i) out.at35[i] = r.U8(35 + i);
  // A length of exactly 45 ends right after the ten bytes read at offsets 35 to 44.
  if (r.Length() <= kRawTrackWithoutTail) {
    // Older receivers end the message here; these are the values they imply.
    out.at45 = 0;
    out.at46 = 0;
    out.at47 = 100;
    out.at49 = 15;
  } else {
    out.at45 = r.U8(45);
    out.at46 = r.U8(46);
    out.at47 = r.S16(47);
    out.at49 = r.S16(49);
  }
}

void DecodeClockStatus(const uint8_t* payload, int length, ClockStatusSection& out) {
  const PayloadReader r(payload, length);
  ClearSection(out);
  out.week = r.U16(1);
  out.tow = r.U32(3);
  out.svCount = r.U8(7);
  out.drift = r.U32(8);
  out.bias = r.U32(12);
  out.estGpsTime = r.U32(16);
  out.id = r.U8(0);
}

void DecodeVisibleList(const uint8_t* payload, int length, VisibleListSection& out) {
  const PayloadReader r(payload, length);
  ClearSection(out);
  out.id = r.U8(0);
  const int count = r.U8(1);
  // A count of 40 is stored as 33, so the last entry read starts at offset 2 + 5 × 32 = 162.
  out.count = static_cast<uint8_t>(count < kVisibleListEntries ? count : kVisibleListEntries);
  for (int i = 0; i < out.count; ++i) {
    const int offset = 2 + 5 * i;
    out.entries[i].satellite = r.U8(offset);
    out.entries[i].azimuth = r.S16(offset + 1);
    out.entries[i].elevation = r.S16(offset + 3);
  }
}
