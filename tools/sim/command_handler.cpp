/*
 * Checks each command payload against a fixed length table keyed by its first byte, then reads
 * big-endian fields at fixed offsets and either rejects the command with a Nak or accepts it with
 * an Ack plus its effects. The effects go to two places. The shared ReceiverSettings, held by
 * reference, stores the almanac, the ephemeris and the short and long receiver-manager sections,
 * and several cases update those two sections in step. The returned CommandOutcome tells the
 * caller which replies to send, whether to switch baud rate, protocol or firmware mode, and
 * whether to restart, move or set the time.
 */
#include "command_handler.h"

#include <cmath>

#include "platform/posix_serial_port.h"

namespace {

// Reads big-endian fields by byte offset without bounds checks, which is why Handle compares the
// payload length with ExpectedLength before building one; bytes 0x01 0x02 at `at` give a U16 of
// 258.
class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& p) : p_(p) {}
  uint8_t U8(size_t at) const { return p_[at]; }
  uint16_t U16(size_t at) const { return static_cast<uint16_t>(p_[at] << 8 | p_[at + 1]); }
  int16_t S16(size_t at) const { return static_cast<int16_t>(U16(at)); }
  uint32_t U32(size_t at) const { return uint32_t{U16(at)} << 16 | U16(at + 2); }
  int32_t S32(size_t at) const { return static_cast<int32_t>(U32(at)); }

 private:
  // A reference, so the payload must outlive the Reader.
  const std::vector<uint8_t>& p_;
};

// Payload lengths of the commands the receiver knows.
size_t ExpectedLength(uint8_t id) {
  // Lengths count the identifier byte: 25 for 128 is the id plus 24 bytes of fields, the last at
  // offset 24. A 0 return marks an unknown identifier, which Handle naks before decoding anything.
  switch (id) {
    case 128:
      return 25;
    case 129:
      return 24;
    case 130:
      return 897;
    case 132:
    case 135:
    case 143:
    case 144:
    case 146:
    case 152:
      return 2;
    case 133:
      return 7;
    case 134:
    case 145:
    case 151:
      return 9;
    case 136:
      return 14;
    case 137:
    case 139:
      return 5;
    case 138:
    case 140:
    case 147:
      return 3;
    case 148:
      return 4;
    case 149:
      return 91;
    case 150:
      return 7;
    case 165:
    case 182:
      return 49;
    case 166:
      return 8;
    case 167:
      return 25;
    default:
      return 0;
  }
}

// Accepts a position only if its distance from the centre lies between 6.30e6 and 6.45e6;
// (6.378e6, 0, 0) passes, while all zeros fail, so a reset without a position leaves the simulated
// one alone.
bool LooksLikeEarth(double x, double y, double z) {
  const double r = std::sqrt(x * x + y * y + z * z);
  return r > 6.30e6 && r < 6.45e6;
}

}  // namespace

std::string CommandHandler::VersionText(int generation) {
  return generation == 1 ? "1.8.4-SIM-CV" : "2.3.2-SIM-CV";
}

CommandOutcome CommandHandler::Handle(const std::vector<uint8_t>& p) {
  CommandOutcome out;
  const uint8_t id = p.empty() ? 0 : p[0];
  // Discards everything already in `out`, including the Ack queued before the switch, so each
  // rejection returns a single Nak and a note.
  auto nak = [&](const std::string& why) {
    out = CommandOutcome();
    out.replies.push_back(EncodeNak(id));
    out.note = "Nak " + std::to_string(id) + ": " + why;
    return out;
  };
  const size_t expected = ExpectedLength(id);
  if (expected == 0) return nak("unknown command");
  if (p.size() != expected) {
    return nak("length " + std::to_string(p.size()) + ", expected " + std::to_string(expected));
  }
  const Reader r(p);
  ReceiverSettings& s = settings_;
  RxMgrShortSection& sp = s.shortParams;
  RxMgrLongSection& lp = s.longParams;
  // Queued before the cases run: a Nak replaces it, case 148 clears it, and polls append their
  // data after it.
  out.replies.push_back(EncodeAck(id));

  switch (id) {
    case 128: {
      const uint8_t flags = r.U8(24);
      const int channels = r.U8(23);
      if (channels < 1 || channels > 12) return nak("channels out of range");
      // The low nibble of the flags byte picks the reset mode; the channel count is byte 23.
      const uint8_t mode = flags & 0x0F;
      if (mode != 0 && mode != 2 && mode != 3 && mode != 4 && mode != 8) {
        return nak("unknown reset mode");
      }
      // Restores factory settings for the same generation and drops back to binary at 38400; the
      // generation is saved first because the assignment overwrites it.
      if (mode == 8) {
        const int generation = s.generation;
        s = FactorySettings(generation);
        out.change = CommandOutcome::Switch::kBaud;
        out.baud = 38400;
      }
      s.resetFlags = flags;
      s.channels = channels;
      out.restart = true;
      // Mode 0 gives 1 s, modes 2 and 3 give 4 s, modes 4 and 8 give 8 s.
      out.acquireSeconds = mode == 0 ? 1 : mode == 2 || mode == 3 ? 4 : 8;
      if (mode == 3) {
        // Mode 3 carries three signed 32-bit axes at offsets 1, 5 and 9, time of week at 17 and
        // week at 21; a week of 0 means no time was given.
        const double x = r.S32(1), y = r.S32(5), z = r.S32(9);
        if (LooksLikeEarth(x, y, z)) {
          out.moveTo = true;
          out.position = Ecef{x, y, z};
        }
        if (r.U16(21) != 0) {
          out.setTime = true;
          out.week = r.U16(21);
          out.tow = r.U32(17);
        }
      }
      break;
    }
    case 129: {
      const uint8_t mode = r.U8(1);
      if (mode > 3) return nak("unknown NMEA mode");
      // Only modes 0 and 2 switch to NMEA; modes 1 and 3 are acked with no change. Bytes 2 to 21
      // hold ten rate/checksum pairs, and checksums stay on if any pair asks for them.
      if (mode == 0 || mode == 2) {
        const int baud = r.U16(22);
        if (!IsSupportedBaudRate(baud)) return nak("unsupported baud rate");
        out.change = CommandOutcome::Switch::kNmea;
        out.baud = baud;
        bool checksums = false;
        for (int k = 0; k < 10; ++k) {
          out.nmea.rates[k] = r.U8(2 + 2 * k);
          checksums = checksums || r.U8(3 + 2 * k) != 0;
        }
        out.nmea.checksums = checksums;
      }
      break;
    }
    case 130:
      for (int sv = 0; sv < kCollectionSatellites; ++sv) {
        for (int k = 0; k < kAlmanacWords; ++k) {
          // Words follow the id satellite by satellite: word k of satellite sv sits at offset 1 +
          // 2 * (sv * kAlmanacWords + k).
          s.almanac[sv][k] = r.U16(1 + 2 * (sv * kAlmanacWords + k));
        }
      }
      break;
    case 132:
      out.replies.push_back(EncodeSoftwareVersion(VersionText(s.generation).c_str()));
      break;
    case 133:
      if (r.U8(1) > 4) return nak("unknown DGPS source");
      s.dgpsSource = r.U8(1);
      s.dgpsFrequency = r.U32(2);
      s.dgpsBitRate = r.U8(6);
      lp.dgpsSrc = s.dgpsSource;
      break;
    case 134: {
      const int baud = static_cast<int>(r.U32(1));
      if (!IsSupportedBaudRate(baud)) return nak("unsupported baud rate");
      // Data bits must be 7 or 8, stop bits 1 or 2, and parity 0 to 2.
      if ((r.U8(5) != 7 && r.U8(5) != 8) || (r.U8(6) != 1 && r.U8(6) != 2) || r.U8(7) > 2) {
        return nak("bad line settings");
      }
      out.change = CommandOutcome::Switch::kBaud;
      out.baud = baud;
      break;
    }
    case 135:
      out.note = "the User 1 protocol is not simulated; staying binary";
      break;
    case 136:
      if (r.U8(3) > 4 || r.U8(8) > 2 || r.U8(9) > 2) return nak("value out of range");
      sp.altConstraint = r.U8(2) ? 1 : 0;
      // Each value is written to both sections, so the section that 152 reports holds it whichever
      // generation asks.
      sp.degradedMode = lp.degradedMode = r.U8(3);
      sp.altitude = lp.altitude = r.S16(6);
      sp.altMode = lp.altMode = r.U8(8);
      sp.altSource = lp.altSource = r.U8(9);
      sp.degradedTimeout = lp.degradedTimeout = r.U8(11);
      sp.drTimeout = lp.drTimeout = r.U8(12);
      sp.trackSmoothMode = lp.trkSmoothMode = r.U8(13);
      break;
    case 137:
      if (r.U8(1) > 4) return nak("unknown DOP mode");
      sp.dopMaskMode = lp.dopMaskMode = r.U8(1);
      break;
    case 138:
      if (r.U8(1) > 3) return nak("unknown DGPS mode");
      sp.dgpsMode = lp.dgpsMode = r.U8(1);
      sp.dgpsTimeout = lp.dgpsTimeout = r.U8(2);
      break;
    case 139:
      // Both masks must lie in -200 to 900, but only the second one is stored.
      if (r.S16(1) < -200 || r.S16(1) > 900 || r.S16(3) < -200 || r.S16(3) > 900) {
        return nak("elevation mask out of range");
      }
      sp.elevMask = lp.elevMask = r.S16(3);
      break;
    case 140:
      if (r.U8(1) > 60 || r.U8(2) > 60) return nak("power mask out of range");
      sp.powerMask = lp.pwrMask = r.U8(2);
      break;
    case 143:
      if (r.U8(1) > 1) return nak("static navigation is 0 or 1");
      lp.staticNav = r.U8(1);
      // Turning static navigation on sets the short section's threshold to 12; turning it off sets
      // it to 0.
      sp.staticNavThreshold = r.U8(1) ? 12 : 0;
      break;
    case 144:
      out.sendNow.push_back(7);
      break;
    case 145:
      if (!IsSupportedBaudRate(static_cast<int>(r.U32(1)))) return nak("unsupported baud rate");
      break;
    case 146:
      // One almanac section per satellite, numbered from 1 and tagged 14, each appended after the
      // Ack.
      for (int sv = 1; sv <= kCollectionSatellites; ++sv) {
        AlmanacSection a{};
        a.id = 14;
        a.satellite = static_cast<uint8_t>(sv);
        for (int k = 0; k < kAlmanacWords; ++k) a.words[k] = s.almanac[sv - 1][k];
        out.replies.push_back(EncodeAlmanac(a));
      }
      break;
    case 147: {
      // A satellite number asks for that one; 0 for all of them.
      const int only = r.U8(1) != 0 ? r.U8(1) : r.U8(2);
      if (only > kCollectionSatellites) return nak("satellite out of range");
      for (int sv = 1; sv <= kCollectionSatellites; ++sv) {
        if (only != 0 && sv != only) continue;
        EphemerisSection e{};
        e.id = 15;
        e.satellite = static_cast<uint8_t>(sv);
        for (int k = 0; k < kEphemerisWords; ++k) e.words[k] = s.ephemeris[sv - 1][k];
        out.replies.push_back(EncodeEphemeris(e));
      }
      break;
    }
    case 148:
      // Only these three key bytes switch to the firmware loader at 38400.
      if (r.U8(1) != 0x79 || r.U8(2) != 0x01 || r.U8(3) != 0x08) return nak("bad flash key");
      // The receiver answers the flash update in the firmware loader's own words.
      out.replies.clear();
      out.change = CommandOutcome::Switch::kFirmware;
      out.baud = 38400;
      break;
    case 149: {
      const int sv = r.U16(1);
      if (sv < 1 || sv > kCollectionSatellites) return nak("satellite out of range");
      // Word 0 is read from offset 1, the same field as `sv`, so the stored ephemeris starts with
      // the satellite number.
      for (int k = 0; k < kEphemerisWords; ++k) s.ephemeris[sv - 1][k] = r.U16(1 + 2 * k);
      break;
    }
    case 150: {
      const uint16_t mode = r.U16(1);
      const uint16_t sv = r.U16(3);
      if (mode != 0 && mode != 0x1E51 && mode != 0x1E52) return nak("unknown operating mode");
      // A nonzero mode needs a test satellite from 1 to 32; mode 0 clears it.
      if (mode != 0 && (sv < 1 || sv > 32)) return nak("test satellite out of range");
      s.operatingMode = mode;
      s.testSatellite = mode != 0 ? static_cast<uint8_t>(sv) : 0;
      break;
    }
    case 151: {
      const uint16_t wake = r.U16(1);
      const uint16_t duty = r.U16(3);
      const uint32_t onTime = r.U32(5);
      if (wake > 1 || duty == 0 || duty > 1000) return nak("low power values out of range");
      // With wake 0, duty 500 and onTime 200 this gives lpState 3, lpDutyCycle 50, dozeCycle 1 and
      // lpCyclePeriod 200 * 1000 / 500 = 400; wake 1 gives state 2, and duty 1000 without wake
      // gives state 1.
      sp.lpState = wake ? 2 : duty >= 1000 ? 1 : 3;
      sp.lpDutyCycle = static_cast<uint8_t>(duty / 10);
      // Clamped so the short section's signed 16-bit field cannot wrap.
      sp.lpOnTime = static_cast<int16_t>(onTime > 32767 ? 32767 : onTime);
      lp.wakeOnCall = wake ? 1 : 0;
      lp.dozeCycle = !wake && duty < 1000 ? 1 : 0;
      lp.lpOnTime = onTime;
      lp.lpCyclePeriod = duty != 0 ? onTime * 1000 / duty : 0;
      break;
    }
    case 152:
      // Generation 1 answers with the short section, any other generation with the long one.
      if (s.generation == 1) {
        out.replies.push_back(EncodeRxMgrShort(sp));
      } else {
        out.replies.push_back(EncodeRxMgrLong(lp));
      }
      break;
    case 165:
    case 182: {
      // UART 0 is the one the program talks to.
      const uint8_t number = r.U8(1);
      const uint8_t protocol = r.U8(2);
      const int baud = static_cast<int>(r.U32(4));
      // Only UART 0 with a protocol other than 5 changes the link; other UARTs and protocol 5 are
      // acked with no effect. The baud rate is bytes 4 to 7.
      if (number == 0 && protocol != 5) {
        if (!IsSupportedBaudRate(baud)) return nak("unsupported baud rate");
        if (protocol == 0) {
          out.change = CommandOutcome::Switch::kBaud;
        } else if (protocol == 1) {
          out.change = CommandOutcome::Switch::kNmea;
        } else {
          return nak("only the binary and NMEA protocols are simulated");
        }
        out.baud = baud;
      }
      break;
    }
    case 166: {
      const uint8_t which = r.U8(2);
      const uint8_t rate = r.U8(3);
      if (rate > 30) return nak("rate above 30 s");
      s.rates[which] = rate;
      // A nonzero byte 1 also asks for the message at once, after the replies.
      if (r.U8(1) != 0) out.sendNow.push_back(which);
      break;
    }
    case 167:
      lp.maxOffTime = r.U32(1);
      lp.maxAcqTime = r.U32(5);
      break;
    default:
      break;
  }
  return out;
}
