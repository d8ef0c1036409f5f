// The simulated receiver's world: a receiver driving slow circles around its start
// position and a sky of satellites passing over it. Everything is a function of the
// time since start, so the same run gives the same data.
#pragma once

#include <cstdint>
#include <vector>

#include "protocol/geodesy.h"

// The base position of the random data source: where the program's map and truth files
// expect a receiver by default.
constexpr double kBaseX = -2689284;
constexpr double kBaseY = -4304117;
constexpr double kBaseZ = 3850150;

struct SkySatellite {
  uint8_t prn = 0;       // 0: channel idle
  double azimuth = 0;    // degrees, 0 to 360
  double elevation = 0;  // degrees
  int cno = 0;           // dB-Hz
};

struct SkySnapshot {
  Ecef position;
  Ecef velocity;  // m/s
  Geodetic geodetic;
  double speed = 0;   // m/s over ground
  double course = 0;  // degrees from north
  double hdop = 1.2, pdop = 2.0, vdop = 1.6;
  bool navigating = false;
  // One entry per receiver channel, 12 in all; idle channels have prn 0.
  std::vector<SkySatellite> channels;
  // Satellites above the horizon, tracked or not.
  std::vector<SkySatellite> visible;
  // Satellites used in the fix, at most 12.
  std::vector<uint8_t> used;
};

class SkyModel {
 public:
  SkyModel();  // at the random data's base position
  explicit SkyModel(const Geodetic& start);

  void MoveTo(const Ecef& center);
  // After a reset: channels are acquired one by one from `t` on, the fix comes
  // `seconds` later.
  void Restart(double t, double seconds);

  // `channels` limits the channels in use (1 to 12); a non-zero `testSatellite` puts
  // every channel on that satellite, as the receiver's test modes do.
  SkySnapshot At(double t, int channels, uint8_t testSatellite) const;

  static constexpr double kCircleRadius = 40;   // metres
  static constexpr double kCirclePeriod = 240;  // seconds

 private:
  Ecef center_;
  Geodetic centerGeodetic_;
  double restartAt_ = -1e9;
  double acquireSeconds_ = 0;
};
