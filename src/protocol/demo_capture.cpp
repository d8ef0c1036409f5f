/*
 * Builds a thirty-second byte stream of receiver output. Every second adds a navigation frame and
 * a tracker frame derived from the fixed kSky list. Chosen seconds add clock, visible-list,
 * throughput, raw-track, error, ack, nak and text frames. Each payload is framed by FrameBytes and
 * appended in order, and a few pieces that are not valid frames are inserted between them.
 */
#include "protocol/demo_capture.h"

#include <cstring>
#include <string>

#include "protocol/outgoing_frame.h"
#include "protocol/receiver_message_encoder.h"

namespace {

struct Satellite {
  uint8_t prn;
  uint8_t azimuth;    // x 1.5 degrees
  uint8_t elevation;  // x 0.5 degrees
  uint8_t cno;
};

// The entry with zero cno is left out of the navigation fix but still appears in the tracker and
// visible-list messages.
constexpr Satellite kSky[] = {
    {2, 30, 120, 44},  {5, 75, 60, 38},   {9, 110, 150, 47}, {12, 160, 30, 33},
    {15, 200, 90, 41}, {21, 20, 170, 49}, {25, 130, 20, 0},  {29, 230, 100, 45},
};

class CaptureWriter {
 public:
  void Add(const Payload& payload) {
    std::vector<uint8_t> frame = FrameBytes(payload);
    bytes.insert(bytes.end(), frame.begin(), frame.end());
  }
  void AddRaw(const std::string& text) { bytes.insert(bytes.end(), text.begin(), text.end()); }
  std::vector<uint8_t> bytes;
};

Payload Navigation(int second) {
  NavigationSection nav{};
  nav.id = 2;
  nav.x = -2689284 + second * 3;
  nav.y = -4304117 - second * 2;
  nav.z = 3850150 + (second % 5);
  nav.vx = 24;
  nav.vy = -16;
  nav.vz = static_cast<int16_t>(second % 3 - 1);
  nav.Mode1 = second < 3 ? 0x03 : 0x84;
  nav.hdop = 6;
  nav.Mode2 = 0x02;
  nav.week = 1410;
  // Navigation, Tracker and Clock all use this week and time of week, 100 apart per second, so the
  // frames of one second agree.
  nav.tow = 36000000u + static_cast<uint32_t>(second) * 100u;
  nav.satellitesInFix = 0;
  // Seven of the eight entries have a nonzero cno, so satellitesInFix ends at 7, the same count
  // Clock reports.
  for (const Satellite& s : kSky)
    if (s.cno > 0) nav.satellites[nav.satellitesInFix++] = s.prn;
  return EncodeNavigation(nav);
}

Payload Tracker(int second) {
  TrackerSection t{};
  t.id = 4;
  t.week = 1410;
  t.tow = 36000000u + static_cast<uint32_t>(second) * 100u;
  t.channelCount = 12;
  int slot = 0;
  for (const Satellite& s : kSky) {
    // All eight entries fill slots 0 to 7 of the twelve channels; the remaining slots keep their
    // zero initialization.
    TrackerChannel& ch = t.channels[slot++];
    ch.satellite = s.prn;
    ch.azimuth = s.azimuth;
    ch.elevation = s.elevation;
    ch.state = s.cno ? 0xBF : 0x01;
    for (int k = 0; k < 10; ++k)
      ch.cno[k] = s.cno ? static_cast<uint8_t>(s.cno + (k + second) % 3 - 1) : 0;
  }
  return EncodeTracker(t);
}

Payload Clock(int second) {
  ClockStatusSection c{};
  c.week = 1410;
  c.tow = 36000000u + static_cast<uint32_t>(second) * 100u;
  c.svCount = 7;
  c.drift = 94315;
  c.bias = 1042337u + static_cast<uint32_t>(second);
  c.estGpsTime = 360000000u + static_cast<uint32_t>(second) * 1000u;
  return EncodeClockStatus(c);
}

Payload Visible() {
  VisibleListSection v{};
  for (const Satellite& s : kSky) {
    VisibleEntry& e = v.entries[v.count++];
    e.satellite = s.prn;
    // Integer arithmetic converts back from the stored units: azimuth 30 gives 45, and elevation
    // 120 gives 60.
    e.azimuth = static_cast<int16_t>(s.azimuth * 3 / 2);
    e.elevation = static_cast<int16_t>(s.elevation / 2);
  }
  return EncodeVisibleList(v);
}

Payload Throughput(int second) {
  ThroughputSection t{};
  t.segStatMax = static_cast<uint16_t>(120 + second);
  t.latency = 45;
  t.aveTrkTime = 70;
  t.navComplete = 180;
  return EncodeThroughput(t);
}

Payload Error(uint16_t code, std::initializer_list<uint32_t> params) {
  ErrorSection e{};
  e.code = code;
  for (uint32_t p : params) e.params[e.count++] = p;
  return EncodeError(e);
}

Payload RawTrack(int second) {
  RawTrackSection r{};
  r.at1 = 2;
  r.at5 = 21;
  r.at7 = 0xBF;
  r.at9 = 360000 + second;
  r.at13 = -12;
  r.at15 = 7;
  r.at17 = 1234567;
  r.at21 = -7654321;
  r.at25 = 42;
  r.at29 = 99;
  r.at33 = 3;
  for (int k = 0; k < 10; ++k) r.at35[k] = static_cast<uint8_t>(40 + k);
  r.at45 = 1;
  r.at46 = 2;
  r.at47 = 100;
  r.at49 = 15;
  // The flag is true at seconds 1, 9, 17 and 25 and false at 5, 13, 21 and 29, so both variants
  // appear.
  return EncodeRawTrack(r, second % 8 == 1);
}

}  // namespace

std::vector<uint8_t> MakeDemoCapture() {
  CaptureWriter w;
  w.Add(EncodeSoftwareVersion("2.3.2-GSW2-2.05.024"));
  w.Add(EncodeText("Receiver started, 12 channels"));
  for (int second = 0; second < 30; ++second) {
    w.Add(Navigation(second));
    w.Add(Tracker(second));
    if (second % 5 == 0) w.Add(Clock(second));
    if (second % 10 == 0) w.Add(Visible());
    if (second % 10 == 5) w.Add(Throughput(second));
    if (second % 4 == 1) w.Add(RawTrack(second));
    if (second == 7) w.Add(Error(2, {21, 3}));
    if (second == 12) w.Add(Error(0x1004, {360123, 4, 1520}));
    if (second == 13) w.Add(EncodeAck(136));
    if (second == 14) w.Add(EncodeNak(167));
    if (second == 17) {
      // A frame spoilt on the line: the checksum no longer matches.
      std::vector<uint8_t> spoilt = FrameBytes(Navigation(second));
      spoilt[spoilt.size() - 3] ^= 0x5A;
      w.bytes.insert(w.bytes.end(), spoilt.begin(), spoilt.end());
    }
    if (second == 20) w.AddRaw("$GPGGA,100000.00,3722.212,N,12159.868,W,1,07,1.2,10.0,M,,,,*4B\r\n");
    if (second == 21) w.AddRaw("noise \x01\x02 between frames");
    if (second == 25) w.Add(EncodeText("Kalman filter reset\r\nCause: test"));
  }
  return w.bytes;
}
