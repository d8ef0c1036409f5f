/*
 * Computes a repeatable snapshot of the receiver's position and sky from the time since start
 * alone. The receiver drives a circle around the centre set by MoveTo. The satellites follow fixed
 * sine-shaped passes from a table, with signal jitter taken from an integer hash of satellite and
 * second. At fills the channels, picks the satellites used in the fix and derives the dilution
 * values from how many there are. Restart opens a window in which channels lock one by one and the
 * fix is withheld.
 */
#include "sky_model.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kChannels = 12;

struct Orbit {
  uint8_t prn;
  double azimuth0;  // degrees
  double phase;     // fraction of a pass
  bool alwaysUp;    // channels 0 to 7 keep a satellite; the others come and go
};

// Twelve satellites for the twelve channels and three more that are only visible.
constexpr Orbit kOrbits[] = {
    {3, 20, 0.05, true},    {6, 75, 0.20, true},    {9, 130, 0.35, true},   {11, 185, 0.50, true},
    {14, 240, 0.65, true},  {16, 295, 0.80, true},  {18, 340, 0.15, true},  {19, 105, 0.45, true},
    {22, 160, 0.10, false}, {25, 215, 0.30, false}, {27, 270, 0.55, false}, {30, 320, 0.75, false},
    {1, 45, 0.90, false},   {8, 200, 0.60, false},  {23, 300, 0.25, false},
};
constexpr int kOrbitCount = sizeof kOrbits / sizeof kOrbits[0];
// One full rise and set, a whole sine cycle of elevation, takes this many seconds.
constexpr double kPassSeconds = 1800;

// Deterministic jitter of -1, 0 or +1 per satellite and second.
int Jitter(uint32_t prn, uint32_t second) {
  uint32_t h = prn * 0x9E3779B1u ^ second * 0x85EBCA77u;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  // h % 3 is 0, 1 or 2, so subtracting 1 gives -1, 0 or +1.
  return static_cast<int>(h % 3) - 1;
}

SkySatellite Position(const Orbit& o, double t) {
  const double phase = o.phase + t / kPassSeconds;
  const double s = std::sin(2 * kPi * phase);
  SkySatellite sat;
  sat.prn = o.prn;
  sat.elevation =
      o.alwaysUp ? 45 + 35 * s : (o.prn == 1 || o.prn == 8 || o.prn == 23 ? 2 + 6 * s : 60 * s);
  sat.azimuth = std::fmod(o.azimuth0 + 30 * phase + 360, 360);
  const auto second = static_cast<uint32_t>(t);
  // At 45 degrees of elevation this gives 30 + 9.9, truncated to 39, then 38 to 40 after jitter,
  // always held within 20 to 52.
  sat.cno = std::clamp(static_cast<int>(30 + sat.elevation * 0.22) + Jitter(o.prn, second), 20, 52);
  return sat;
}

}  // namespace

SkyModel::SkyModel() {
  MoveTo(Ecef{kBaseX, kBaseY, kBaseZ});
}

SkyModel::SkyModel(const Geodetic& start) {
  MoveTo(GeodeticToEcef(start));
}

void SkyModel::MoveTo(const Ecef& center) {
  center_ = center;
  centerGeodetic_ = EcefToGeodetic(center);
}

void SkyModel::Restart(double t, double seconds) {
  restartAt_ = t;
  acquireSeconds_ = seconds;
}

SkySnapshot SkyModel::At(double t, int channels, uint8_t testSatellite) const {
  SkySnapshot snap;
  const double w = 2 * kPi / kCirclePeriod;
  const double a = w * t;
  const double east = kCircleRadius * std::cos(a);
  const double north = kCircleRadius * std::sin(a);
  const double ve = -kCircleRadius * w * std::sin(a);
  // These are the time derivatives of east and north, so the speed is 40 * 2π / 240, about 1.05
  // m/s.
  const double vn = kCircleRadius * w * std::cos(a);
  const Ecef offset = EnuToEcefOffset(centerGeodetic_, east, north, 0);
  snap.position = Ecef{center_.x + offset.x, center_.y + offset.y, center_.z + offset.z};
  snap.velocity = EnuToEcefOffset(centerGeodetic_, ve, vn, 0);
  snap.geodetic = EcefToGeodetic(snap.position);
  snap.speed = std::hypot(ve, vn);
  // atan2 of east over north measures clockwise from north.
  snap.course = std::fmod(std::atan2(ve, vn) * 180 / kPi + 360, 360);

  channels = std::clamp(channels, 1, kChannels);
  // After a reset channels lock one per second.
  const double sinceRestart = t - restartAt_;
  // At 3.5 s after Restart at most 4 channels are in use. The default restartAt_ of -1e9 keeps the
  // model outside this window.
  if (sinceRestart >= 0 && sinceRestart < kChannels) {
    channels = std::min(channels, static_cast<int>(sinceRestart) + 1);
  }
  snap.channels.resize(kChannels);
  for (int i = 0; i < kOrbitCount; ++i) {
    SkySatellite sat = Position(kOrbits[i], t);
    if (sat.elevation <= 0) continue;
    snap.visible.push_back(sat);
    // The table index is the channel number, so a channel stays idle while its satellite is below
    // 5 degrees or beyond the channel limit.
    if (i >= kChannels || i >= channels || sat.elevation < 5) continue;
    snap.channels[i] = sat;
  }
  if (testSatellite != 0) {
    // The test satellite fills the first `channels` entries, including idle ones.
    for (int i = 0; i < channels; ++i) {
      SkySatellite& c = snap.channels[i];
      c.prn = testSatellite;
      c.azimuth = 90;
      c.elevation = 60;
      c.cno = 45;
    }
  }
  snap.navigating = !(sinceRestart >= 0 && sinceRestart < acquireSeconds_);
  for (const SkySatellite& c : snap.channels) {
    if (snap.navigating && testSatellite == 0 && c.prn != 0 && c.elevation >= 10 &&
        snap.used.size() < 12) {
      snap.used.push_back(c.prn);
    }
  }
  if (snap.used.size() < 4) snap.navigating = false;
  // With 8 satellites used, hdop is 1.2 and vdop 1.65. An empty list counts as 1 to avoid dividing
  // by zero.
  const double n = static_cast<double>(snap.used.empty() ? 1 : snap.used.size());
  snap.hdop = 0.6 + 4.8 / n;
  snap.vdop = 0.9 + 6.0 / n;
  snap.pdop = std::hypot(snap.hdop, snap.vdop);
  return snap;
}
