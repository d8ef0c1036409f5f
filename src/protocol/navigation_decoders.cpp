#include "protocol/navigation_decoders.h"

#include "protocol/payload_reader.h"

namespace {

constexpr int kTrackerHeader = 8;
constexpr int kCompactHeader = 2;
constexpr int kCompactBlock = 6;
constexpr int kRawTrackWithoutTail = 45;

}  // namespace

uint8_t AverageOfSamples(const uint8_t (&cno)[10]) {
  int sum = 0;
  int used = 0;
  for (uint8_t sample : cno) {
    sum += sample;
    if (sample != 0) ++used;
  }
  return used == 0 ? uint8_t{0} : static_cast<uint8_t>(sum / used);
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
  for (int slot = 0; remaining > 0 && slot < kTrackerChannels; ++slot) {
    TrackerChannel& channel = out.channels[slot];
    channel.satellite = r.U8(offset);
    channel.azimuth = r.U8(offset + 1);
    channel.elevation = r.U8(offset + 2);
    channel.state = r.U16(offset + 3);
    offset += 5;
    remaining -= 5;
    for (int k = 0; k < 10 && remaining > 0; ++k) {
      channel.cno[k] = r.U8(offset);
      ++offset;
      --remaining;
    }
    channel.AverageCNo = AverageOfSamples(channel.cno);
  }
}

void DecodeCompactTracker(const uint8_t* payload, int length, TrackerSection& out) {
  const PayloadReader r(payload, length);
  ClearSection(out);
  out.id = r.U8(0);
  out.channelCount = r.U8(1);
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
  out.count = static_cast<uint8_t>(count < kVisibleListEntries ? count : kVisibleListEntries);
  for (int i = 0; i < out.count; ++i) {
    const int offset = 2 + 5 * i;
    out.entries[i].satellite = r.U8(offset);
    out.entries[i].azimuth = r.S16(offset + 1);
    out.entries[i].elevation = r.S16(offset + 3);
  }
}
