/*
 * Builds the binary messages a simulated receiver sends each second. Tick stores the second number
 * in tick_ and walks the identifiers in a fixed sending order. For each one whose rate is due and
 * which the settings enable, it calls Single, which picks the builder. Each builder fills a
 * section struct from the sky, the GPS time, the settings or the tick, and passes it to the
 * protocol encoder. Single reads tick_ as the latest Tick left it, and each Error call moves the
 * error cycle on.
 */
#include "binary_output.h"

#include <cmath>
#include <cstdio>

namespace {

// Sending order within a second.
constexpr uint8_t kOrder[] = {2, 4, 7, 9, 13, 27, 5, 8, 17, 28, 29, 30, 31, 10, 255};

// Rounds to the nearest eighth of a metre per second: 1.3 m/s is 10.4 eighths and is sent as 10.
int16_t EighthsOfMetre(double metresPerSecond) {
  return static_cast<int16_t>(std::lround(metresPerSecond * 8));
}

}  // namespace

// Raw tracking (5) and the development messages (28 to 31) go out only when their settings allow
// it. All others are sent whenever their rate is due.
bool BinaryOutput::Enabled(uint8_t id, const ReceiverSettings& settings) const {
  if (id == 5) return settings.RawTrackEnabled();
  if (id >= 28 && id <= 31) return settings.DevelopmentEnabled();
  return true;
}

std::vector<Payload> BinaryOutput::Tick(uint32_t tick, const SkySnapshot& sky, const GpsTime& time,
                                        const ReceiverSettings& settings) {
  tick_ = tick;
  std::vector<Payload> out;
  for (uint8_t id : kOrder) {
    const uint8_t rate = settings.rates[id];
    // A rate is the number of seconds between messages: 0 turns a message off, and 3 sends it at
    // ticks 0, 3, 6 and so on. An empty payload adds nothing.
    if (rate == 0 || tick % rate != 0 || !Enabled(id, settings)) continue;
    Payload p = Single(id, sky, time, settings);
    if (!p.empty()) out.push_back(std::move(p));
  }
  return out;
}

Payload BinaryOutput::Single(uint8_t id, const SkySnapshot& sky, const GpsTime& time,
                             const ReceiverSettings& settings) {
  // Builders that take a tick use tick_, so a message asked for between Ticks carries the last
  // second sent, or 0 before the first.
  switch (id) {
    case 2:
      return Navigation(sky, time);
    case 4:
      return Tracker(sky, time);
    case 5:
      return RawTrack(sky, time, tick_);
    case 7:
      return ClockStatus(sky, time);
    case 8:
      return Subframe(sky, tick_);
    case 9:
      return Throughput(tick_);
    case 10:
      return Error();
    case 13:
      return VisibleList(sky);
    case 17:
      return RawDgps(tick_);
    case 27:
      return DgpsStatus(sky, settings);
    case 28:
    case 29:
    case 30:
    case 31:
      return Development(id, sky, time, tick_);
    case 255:
      return Text(sky, time);
    default:
      return Payload();
  }
}

Payload BinaryOutput::Navigation(const SkySnapshot& sky, const GpsTime& time) const {
  NavigationSection s{};
  s.id = 2;
  s.x = static_cast<int32_t>(std::lround(sky.position.x));
  s.y = static_cast<int32_t>(std::lround(sky.position.y));
  s.z = static_cast<int32_t>(std::lround(sky.position.z));
  // The struct starts value-initialized, so velocity and the mode bytes stay zero unless the sky
  // is navigating.
  if (sky.navigating) {
    s.vx = EighthsOfMetre(sky.velocity.x);
    s.vy = EighthsOfMetre(sky.velocity.y);
    s.vz = EighthsOfMetre(sky.velocity.z);
    // 4 reads "3D" for generation 2 and "Full 3D" otherwise.
    s.Mode1 = 4;
    s.Mode2 = 0x02;  // validated
  }
  // HDOP is sent in 0.2 steps: 1.3 gives 6.5, which rounds to 7.
  s.hdop = static_cast<uint8_t>(std::lround(sky.hdop / 0.2));
  s.week = time.week;
  s.tow = time.tow;
  s.satellitesInFix = static_cast<uint8_t>(sky.used.size());
  // The list holds at most kFixSatellites entries.
  for (size_t i = 0; i < sky.used.size() && i < kFixSatellites; ++i) s.satellites[i] = sky.used[i];
  return EncodeNavigation(s);
}

Payload BinaryOutput::Tracker(const SkySnapshot& sky, const GpsTime& time) const {
  TrackerSection s{};
  s.id = 4;
  s.week = time.week;
  s.tow = time.tow;
  s.channelCount = kTrackerChannels;
  for (int i = 0; i < kTrackerChannels && i < static_cast<int>(sky.channels.size()); ++i) {
    const SkySatellite& sat = sky.channels[i];
    // A channel with PRN 0 is empty and stays zeroed in the record.
    if (sat.prn == 0) continue;
    TrackerChannel& c = s.channels[i];
    c.satellite = sat.prn;
    // Azimuth is in 1.5-degree steps and elevation in 0.5-degree steps, both truncated: 200
    // degrees becomes 133, and 45 degrees becomes 90.
    c.azimuth = static_cast<uint8_t>(sat.azimuth / 1.5);
    c.elevation = static_cast<uint8_t>(sat.elevation / 0.5);
    c.state = 0xBF;
    for (int k = 0; k < 10; ++k) {
      // The ten readings run cno-1, cno, cno+1 and repeat, so a steady signal still shows a little
      // spread.
      c.cno[k] = static_cast<uint8_t>(sat.cno + (k % 3) - 1);
    }
  }
  return EncodeTracker(s);
}

Payload BinaryOutput::ClockStatus(const SkySnapshot& sky, const GpsTime& time) const {
  ClockStatusSection s{};
  s.id = 7;
  s.week = time.week;
  s.tow = time.tow;
  s.svCount = static_cast<uint8_t>(sky.used.size());
  // A crystal a little off nominal that wanders slowly with temperature.
  s.drift = 94135 + (time.tow / 100) % 40;
  // Both values follow the whole seconds of tow. At tow 12345, which is 123.45 s, drift is 94135 +
  // 123 % 40 = 94138 and bias is 102300 + (123 % 60) * 17 = 102351.
  s.bias = 102300 + (time.tow / 100 % 60) * 17;
  // tow in hundredths times ten gives thousandths of a second.
  s.estGpsTime = time.tow * 10;
  return EncodeClockStatus(s);
}

Payload BinaryOutput::VisibleList(const SkySnapshot& sky) const {
  VisibleListSection s{};
  s.id = 13;
  for (const SkySatellite& sat : sky.visible) {
    // Only the first kVisibleListEntries satellites are listed, with angles rounded to whole
    // degrees.
    if (s.count >= kVisibleListEntries) break;
    VisibleEntry& e = s.entries[s.count++];
    e.satellite = sat.prn;
    e.azimuth = static_cast<int16_t>(std::lround(sat.azimuth));
    e.elevation = static_cast<int16_t>(std::lround(sat.elevation));
  }
  return EncodeVisibleList(s);
}

Payload BinaryOutput::Throughput(uint32_t tick) const {
  ThroughputSection s{};
  s.id = 9;
  // Each figure is a base plus a small value that cycles with the tick, so it changes each second
  // but stays in a narrow band.
  s.segStatMax = static_cast<uint16_t>(1400 + tick % 90);
  s.latency = static_cast<uint16_t>(300 + (tick * 7) % 50);
  s.aveTrkTime = static_cast<uint16_t>(2600 + (tick * 13) % 200);
  s.navComplete = static_cast<uint16_t>(140 + tick % 25);
  return EncodeThroughput(s);
}

Payload BinaryOutput::DgpsStatus(const SkySnapshot& sky, const ReceiverSettings& settings) const {
  DgpsStatusSection s{};
  s.id = 27;
  s.source = settings.dgpsSource;
  // A zero frequency or bit rate in the settings is replaced by a default, and the status byte
  // flags it. 0x01 means a DGPS source is set, 0x02 the default frequency and 0x04 the default bit
  // rate.
  s.frequency = settings.dgpsFrequency != 0 ? settings.dgpsFrequency : 304000;
  s.bitRate = settings.dgpsBitRate != 0 ? settings.dgpsBitRate : 100;
  s.status = static_cast<uint8_t>((settings.dgpsSource != 0 ? 0x01 : 0) |
                                  (settings.dgpsFrequency == 0 ? 0x02 : 0) |
                                  (settings.dgpsBitRate == 0 ? 0x04 : 0));
  // The signal figures are zero when no source is set.
  s.magnitude = settings.dgpsSource != 0 ? 18250 : 0;
  s.strength = settings.dgpsSource != 0 ? 42 : 0;
  s.snr = settings.dgpsSource != 0 ? 14 : 0;
  int n = 0;
  for (const SkySatellite& c : sky.channels) {
    // With a source set, up to 12 tracked channels each get a correction from -450 to 449 derived
    // from the PRN. PRN 5 gives 685 - 450 = 235.
    if (c.prn == 0 || settings.dgpsSource == 0 || n >= 12) continue;
    s.satellites[n] = c.prn;
    s.corrections[n] = static_cast<int16_t>((c.prn * 137) % 900 - 450);
    ++n;
  }
  return EncodeDgpsStatus(s);
}

Payload BinaryOutput::Error() {
  ErrorSection s{};
  s.id = 10;
  // errorCount_ goes up on every call, from Tick or Single, so the six kinds repeat in this order.
  switch (errorCount_++ % 6) {
    case 0:  // notification
      s.code = 2;
      s.count = 2;
      s.params[0] = 14;
      s.params[1] = 3;
      break;
    case 1:  // warning
      s.code = 0x1001;
      s.count = 1;
      s.params[0] = 250;
      break;
    case 2:  // alert
      s.code = 0x2002;
      s.count = 2;
      s.params[0] = 17;
      s.params[1] = 1200;
      break;
    case 3:
      s.code = 12;
      s.count = 2;
      s.params[0] = 22;
      s.params[1] = 340;
      break;
    case 4:
      s.code = 0x1004;
      s.count = 3;
      s.params[0] = 515000;
      s.params[1] = 6;
      s.params[2] = 312;
      break;
    default:
      s.code = 0x2001;
      s.count = 1;
      s.params[0] = 2048;
      break;
  }
  return EncodeError(s);
}

Payload BinaryOutput::RawTrack(const SkySnapshot& sky, const GpsTime& time, uint32_t tick) const {
  // One channel per second, in turn.
  const SkySatellite& sat = sky.channels[tick % sky.channels.size()];
  RawTrackSection s{};
  s.id = 5;
  s.at1 = static_cast<int32_t>(tick % 12);
  s.at5 = sat.prn;
  // A tracked channel gets the state 0xBF that Tracker uses, and an empty one gets 0.
  s.at7 = sat.prn != 0 ? 0xBF : 0;
  s.at9 = static_cast<int32_t>(time.tow) * 10;
  s.at13 = static_cast<int16_t>(sat.cno);
  s.at15 = static_cast<int16_t>(tick % 1000);
  s.at17 = 20000000 + static_cast<int32_t>(sat.elevation * 1000);
  s.at21 = static_cast<int32_t>(sat.azimuth * 1000);
  s.at25 = -1234 + static_cast<int32_t>(tick % 100);
  s.at29 = 5678;
  s.at33 = 16;
  for (int k = 0; k < 10; ++k) s.at35[k] = static_cast<uint8_t>(sat.cno);
  s.at45 = 0;
  s.at46 = 1;
  s.at47 = 100;
  s.at49 = 15;
  return EncodeRawTrack(s, true);
}

Payload BinaryOutput::Subframe(const SkySnapshot& sky, uint32_t tick) const {
  SubframeSection s{};
  s.id = 8;
  // The channel cycles over 12 with the tick, so sky.channels must hold at least 12 entries here.
  s.channel = static_cast<uint8_t>(tick % 12);
  s.satellite = sky.channels[s.channel].prn;
  for (int k = 0; k < 10; ++k) {
    // Each word is a pattern that changes with the tick and the word number, kept to its low 30
    // bits.
    s.words[k] = (0x22C000u + tick * 31u + static_cast<uint32_t>(k) * 0x1111u) & 0x3FFFFFFFu;
  }
  return EncodeSubframe(s);
}

Payload BinaryOutput::RawDgps(uint32_t tick) const {
  std::vector<uint8_t> data;
  // Twelve bytes start at 0x66 plus the tick and step by 5. The cast keeps the low 8 bits, so
  // values wrap past 255.
  for (uint32_t k = 0; k < 12; ++k) data.push_back(static_cast<uint8_t>(0x66 + tick + k * 5));
  return EncodeRawDgps(data);
}

Payload BinaryOutput::Development(uint8_t id, const SkySnapshot& sky, const GpsTime& time,
                                  uint32_t tick) const {
  // Takes the same channel as RawTrack does, one per second in turn.
  const SkySatellite& sat = sky.channels[tick % sky.channels.size()];
  const double seconds = time.tow / 100.0;
  switch (id) {
    case 28: {
      Dev28Section s{};
      s.id = 28;
      s.at1 = static_cast<uint8_t>(tick % 12);
      s.at2 = time.tow * 10;
      s.at6 = sat.prn;
      s.at7 = seconds;
      s.at15 = 21000000.0 + sat.elevation * 1000;
      s.at23 = static_cast<float>(-1234.5 + sat.azimuth);
      s.at27 = 1.5e6 + seconds;
      s.at35 = 1000;
      s.at37 = 0xBF;
      for (int k = 0; k < 10; ++k) s.at38[k] = static_cast<uint8_t>(sat.cno);
      s.at48 = 50;
      s.at50 = 60;
      s.at52 = -3;
      s.at54 = 1;
      s.at55 = 2;
      return EncodeDev28(s);
    }
    case 29: {
      Dev29Section s{};
      s.id = 29;
      s.at1 = sat.prn;
      s.at3 = static_cast<int16_t>(tick % 300);
      s.at5 = 1;
      for (int k = 0; k < 5; ++k) s.at6[k] = static_cast<float>(0.25 * (k + 1));
      return EncodeDev29(s);
    }
    case 30: {
      Dev30Section s{};
      s.id = 30;
      s.at1 = sat.prn;
      s.at2 = seconds;
      s.at10[0] = 15600000.0;
      s.at10[1] = -9800000.0;
      s.at10[2] = 19900000.0;
      s.at34[0] = 1200.5;
      s.at34[1] = -2500.25;
      s.at34[2] = 310.75;
      s.at58 = 1.25e-5;
      s.at66 = 0.5f;
      s.at70 = 1;
      s.at71[0] = 2.5f;
      s.at71[1] = 3.5f;
      s.at71[2] = 4.5f;
      return EncodeDev30(s);
    }
    // Identifier 31, and any other id passed here, gets a fixed test record carrying the current
    // position, time and week.
    default: {
      Dev31Section s{};
      s.id = 31;
      s.at1 = 1;
      s.at2 = 2;
      s.at3 = 3;
      s.at4 = 96.5f;
      s.at8 = 12;
      s.at9[0] = 10;
      s.at9[1] = 20;
      s.at9[2] = 30;
      s.at15 = 4;
      s.at16 = 5;
      s.at23 = 6;
      s.at24 = 100;
      s.at26 = 200;
      s.at28 = 300;
      s.at39[0] = sky.position.x;
      s.at39[1] = sky.position.y;
      s.at39[2] = sky.position.z;
      s.at63 = 7;
      s.at64 = seconds;
      // The week is masked to 15 bits so it fits the signed field.
      s.at72 = static_cast<int16_t>(time.week & 0x7FFF);
      s.at74 = 8;
      s.at75 = 94135.0;
      s.at83 = 9;
      return EncodeDev31(s);
    }
  }
}

Payload BinaryOutput::Text(const SkySnapshot& sky, const GpsTime& time) const {
  int tracked = 0;
  // A channel with a nonzero PRN counts as tracking.
  for (const SkySatellite& c : sky.channels) tracked += c.prn != 0 ? 1 : 0;
  char text[128];
  // tow is split into whole seconds and hundredths, so 12345 prints as 123.45 s. snprintf cuts the
  // text to at most 127 characters.
  std::snprintf(text, sizeof text, "SIM: TOW %u.%02u s, %d channels tracking, %u in fix",
                static_cast<unsigned>(time.tow / 100), static_cast<unsigned>(time.tow % 100),
                tracked, static_cast<unsigned>(sky.used.size()));
  return EncodeText(text);
}
