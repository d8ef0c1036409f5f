/*
 * Builds the receiver's factory state. It starts from a default ReceiverSettings, turns on a fixed
 * set of periodic message rates, and fills the short and long navigation parameter sections with
 * matching values wherever they share a field. It then fills the almanac and ephemeris tables from
 * a small hash of satellite number and word index. Nothing depends on time or randomness, so two
 * calls with the same generation give identical settings.
 */
#include "receiver_settings.h"

namespace {

// A small mixing function, so the built-in data looks like numbers rather than a ramp.
uint16_t Word(uint32_t satellite, uint32_t index, uint32_t salt) {
  // Each input gets its own multiplier before the XOR. Adding 1 to index keeps word 0 from losing
  // the index term, which a zero would cancel out.
  uint32_t h = satellite * 0x9E3779B1u ^ (index + 1) * 0x85EBCA77u ^ salt;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  // Only the low 16 bits are kept, and the same satellite, index and salt always give the same
  // word.
  return static_cast<uint16_t>(h);
}

}  // namespace

ReceiverSettings FactorySettings(int generation) {
  ReceiverSettings s;
  s.generation = generation;
  s.rates[2] = 1;   // navigation
  s.rates[4] = 1;   // tracker
  s.rates[7] = 1;   // clock status
  s.rates[9] = 1;   // throughput
  s.rates[13] = 5;  // visible list
  s.rates[27] = 5;  // DGPS status
  s.rates[10] = 7;  // errors, now and then
  s.rates[255] = 10;
  // Gated by the reset flags of the navigation initialisation.
  s.rates[5] = 1;
  for (int id = 28; id <= 31; ++id) s.rates[id] = 1;

  RxMgrShortSection& p = s.shortParams;
  p.id = 19;
  p.altConstraint = 0;
  p.altMode = 0;
  p.altSource = 0;
  p.altitude = 0;
  p.degradedMode = 1;
  p.degradedTimeout = 60;
  p.drTimeout = 30;
  p.trackSmoothMode = 0;
  p.dopMaskMode = 4;
  p.dgpsMode = 0;
  p.dgpsTimeout = 30;
  p.elevMask = 50;
  p.powerMask = 28;
  p.editResidualThreshold = 300;
  p.steadyDetectThreshold = 15;
  p.staticNavThreshold = 12;
  p.lpState = 1;
  p.lpDutyCycle = 100;
  p.lpOnTime = 200;

  RxMgrLongSection& l = s.longParams;
  l.id = 19;
  l.stored1 = 0x00010203;
  l.altMode = 0;
  l.altSource = 0;
  l.altitude = 0;
  l.degradedMode = 1;
  l.degradedTimeout = 60;
  l.drTimeout = 30;
  l.trkSmoothMode = 0;
  l.staticNav = 0;
  l.threeSvLsq = 1;
  l.dopMaskMode = 4;
  l.elevMask = 50;
  l.pwrMask = 28;
  l.dgpsSrc = 0;
  l.dgpsMode = 0;
  l.dgpsTimeout = 30;
  l.wakeOnCall = 0;
  l.lpOnTime = 200;
  l.lpCyclePeriod = 1000;
  l.userTasks = 0;
  l.userTaskPeriod = 0;
  l.dozeCycle = 0;
  l.maxAcqTime = 120000;
  l.maxOffTime = 30000;

  // Satellites are numbered from 1, so row sv-1 holds satellite sv, and every one of the
  // kCollectionSatellites rows is filled.
  for (uint32_t sv = 1; sv <= kCollectionSatellites; ++sv) {
    for (uint32_t k = 0; k < kAlmanacWords; ++k) s.almanac[sv - 1][k] = Word(sv, k, 0xA1A1);
    // Word 0 of each ephemeris row carries the satellite number itself. The remaining words use
    // their own salt, apart from the almanac's.
    s.ephemeris[sv - 1][0] = static_cast<uint16_t>(sv);
    for (uint32_t k = 1; k < kEphemerisWords; ++k) s.ephemeris[sv - 1][k] = Word(sv, k, 0xE9E9);
  }
  return s;
}
