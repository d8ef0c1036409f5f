/*
 * Generates a reproducible stream of receiver output. CaptureBuilder emits one simulated second at
 * a time: a navigation and a tracker frame, then randomly chosen optional frames and an NMEA line,
 * framing each payload with BuildFrame and appending it to one buffer. All randomness comes from
 * one xorshift generator drawn in a fixed order, so the same seed and limit give the same bytes.
 * Building stops at the first piece that would pass the limit, so the result holds only whole
 * frames and lines.
 */
#include "protocol/synthetic_capture.h"

#include <cstdio>
#include <string>

#include "protocol/outgoing_frame.h"
#include "protocol/receiver_message_encoder.h"

namespace {

// xorshift32: small, fast and the same on every platform.
class Random {
 public:
  // Under xorshift a zero state would stay zero for ever, so seed 0 is replaced by a fixed nonzero
  // one.
  explicit Random(uint32_t seed) : state_(seed == 0 ? 0x9E3779B9u : seed) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // n must be positive; the result lies in 0..n-1.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

 private:
  uint32_t state_;
};

class CaptureBuilder {
 public:
  CaptureBuilder(size_t limit, uint32_t seed) : limit_(limit), random_(seed) {
    out_.reserve(limit);
  }

  // This loop ends because every second adds at least the navigation frame, until one piece fails
  // to fit.
  std::vector<uint8_t> Build() {
    while (!full_) Second();
    return std::move(out_);
  }

 private:
  // One second of receiver output.
  void Second() {
    // Every draw below, and its order, shapes the rest of the stream: adding or moving one call
    // changes all later bytes for a given seed.
    tow_ += 100;
    Frame(EncodeNavigation(Navigation()));
    Frame(EncodeTracker(Tracker()));
    if (random_.Below(4) == 0) Frame(EncodeClockStatus(Clock()));
    if (random_.Below(3) == 0) Frame(EncodeVisibleList(Visible()));
    // If Below(4) gives 3, three raw-track frames follow: i = 3 short (45 bytes), i = 2 with the
    // tail (51), i = 1 short.
    for (int i = random_.Below(4); i > 0; --i) Frame(EncodeRawTrack(RawTrack(), i % 2 == 0));
    if (random_.Below(8) == 0) Frame(EncodeError(Error()));
    if (random_.Below(4) == 0) Frame(EncodeText("Status: tracking " + std::to_string(tow_)));
    if (random_.Below(3) == 0) Line(Nmea());
  }

  void Append(const uint8_t* bytes, size_t n) {
    // Once any piece is refused, full_ stays set and later, smaller pieces are refused too, so the
    // capture never has a gap in the middle.
    if (full_ || out_.size() + n > limit_) {
      full_ = true;
      return;
    }
    out_.insert(out_.end(), bytes, bytes + n);
  }

  void Frame(const Payload& payload) {
    uint8_t frame[255 + kFrameOverhead];
    const int n = BuildFrame(payload.data(), payload.size(), frame, sizeof frame);
    Append(frame, static_cast<size_t>(n));
  }

  void Line(const std::string& line) {
    Append(reinterpret_cast<const uint8_t*>(line.data()), line.size());
  }

  NavigationSection Navigation() {
    NavigationSection s{};
    s.id = 2;
    // Each coordinate wanders within 100 of a fixed point; each velocity lies in -20..20.
    s.x = -2700000 + random_.Below(200) - 100;
    s.y = -4300000 + random_.Below(200) - 100;
    s.z = 3850000 + random_.Below(200) - 100;
    s.vx = static_cast<int16_t>(random_.Below(41) - 20);
    s.vy = static_cast<int16_t>(random_.Below(41) - 20);
    s.vz = static_cast<int16_t>(random_.Below(41) - 20);
    s.Mode1 = static_cast<uint8_t>(random_.Below(8) == 0 ? 0x84 : 0x04);
    s.hdop = static_cast<uint8_t>(4 + random_.Below(10));
    s.Mode2 = 0x02;
    s.week = week_;
    s.tow = tow_;
    s.satellitesInFix = static_cast<uint8_t>(4 + random_.Below(9));
    // Odd satellite numbers 1, 3, 5 and so on; 4 to 12 entries never exceed the 12 slots.
    for (int i = 0; i < s.satellitesInFix; ++i) s.satellites[i] = static_cast<uint8_t>(i * 2 + 1);
    return s;
  }

  TrackerSection Tracker() {
    TrackerSection s{};
    s.id = 4;
    s.week = week_;
    s.tow = tow_;
    s.channelCount = kTrackerChannels;
    for (int i = 0; i < kTrackerChannels; ++i) {
      TrackerChannel& c = s.channels[i];
      // Idle channels stay zeroed yet still count in channelCount, and each one costs one draw.
      if (random_.Below(6) == 0) continue;  // idle channel
      c.satellite = static_cast<uint8_t>(i * 2 + 1);
      c.azimuth = static_cast<uint8_t>(random_.Below(240));
      c.elevation = static_cast<uint8_t>(random_.Below(180));
      c.state = 0xBF;
      for (uint8_t& sample : c.cno) sample = static_cast<uint8_t>(30 + random_.Below(20));
    }
    return s;
  }

  ClockStatusSection Clock() {
    ClockStatusSection s{};
    s.week = week_;
    s.tow = tow_;
    s.svCount = static_cast<uint8_t>(4 + random_.Below(9));
    s.drift = 94000 + random_.Below(100);
    s.bias = 100000 + random_.Below(1000);
    s.estGpsTime = tow_ * 10;
    return s;
  }

  VisibleListSection Visible() {
    VisibleListSection s{};
    s.count = static_cast<uint8_t>(6 + random_.Below(7));
    for (int i = 0; i < s.count; ++i) {
      s.entries[i].satellite = static_cast<uint8_t>(i * 2 + 1);
      s.entries[i].azimuth = static_cast<int16_t>(random_.Below(360));
      s.entries[i].elevation = static_cast<int16_t>(random_.Below(90));
    }
    return s;
  }

  RawTrackSection RawTrack() {
    RawTrackSection s{};
    s.at1 = static_cast<int32_t>(random_.Next());
    s.at5 = static_cast<int16_t>(random_.Below(32));
    s.at7 = 0xBF;
    s.at9 = static_cast<int32_t>(random_.Next());
    s.at17 = static_cast<int32_t>(random_.Next());
    s.at21 = static_cast<int32_t>(random_.Next());
    for (uint8_t& b : s.at35) b = static_cast<uint8_t>(30 + random_.Below(20));
    s.at47 = 100;
    s.at49 = 15;
    return s;
  }

  ErrorSection Error() {
    static constexpr uint16_t kCodes[] = {2, 9, 0x1001, 0x1004, 0x2002, 4101};
    ErrorSection s{};
    s.code = kCodes[random_.Below(6)];
    s.count = static_cast<uint16_t>(1 + random_.Below(4));
    for (int i = 0; i < s.count; ++i) s.params[i] = random_.Next() % 1000;
    return s;
  }

  std::string Nmea() {
    char body[96];
    // The time field is tow_ / 100 % 240000, so tow_ 36000100 gives 360001 % 240000 = 120001,
    // printed as 120001.00.
    std::snprintf(body, sizeof body, "GPGGA,%06u.00,3721.4236,N,12207.5000,W,1,%02d,1.0,17.0,M,,,,",
                  tow_ / 100 % 240000, 4 + random_.Below(9));
    uint8_t checksum = 0;
    // NMEA checksum: the XOR of every character between '$' and '*', printed as two hex digits.
    for (const char* p = body; *p != '\0'; ++p) checksum ^= static_cast<uint8_t>(*p);
    char line[112];
    std::snprintf(line, sizeof line, "$%s*%02X\r\n", body, checksum);
    return line;
  }

  size_t limit_;
  Random random_;
  std::vector<uint8_t> out_;
  bool full_ = false;
  // The start of the stream; the first second advances tow_ to 36000100.
  uint16_t week_ = 1234;
  uint32_t tow_ = 36000000;
};

}  // namespace

std::vector<uint8_t> MakeMixedCapture(size_t bytes, uint32_t seed) {
  return CaptureBuilder(bytes, seed).Build();
}
