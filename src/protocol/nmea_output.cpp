/*
 * Builds NMEA 0183 sentences from decoded records. NmeaSentencesFor picks the sentences by record
 * type. Navigation records go through NavigationFixFrom to give GGA, RMC, GSA and VTG, and tracker
 * records give one or more GSV sentences. Each builder joins its comma fields and hands the text
 * to NmeaLine, which adds the "$", the checksum and CR LF. Without a fix, the position, height and
 * status fields are left empty or marked invalid.
 */
#include "protocol/nmea_output.h"

#include <cmath>
#include <cstdio>

#include "protocol/decimal_text.h"
#include "protocol/nmea_sentences.h"

namespace {

// One nautical mile is 1852 m, so 1 m/s is about 1.944 knots.
constexpr double kKnotsPerMetrePerSecond = 3600.0 / 1852.0;

// "hhmmss.ss"
std::string TimeField(const UtcDateTime& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d%02d.%02d", t.hour, t.minute, t.second, t.hundredths);
  return text;
}

// "ddmmyy"
std::string DateField(const UtcDateTime& t) {
  char text[16];
  // Only the last two digits of the year are written; a year ending in 07 gives "07".
  std::snprintf(text, sizeof text, "%02d%02d%02d", t.day, t.month, t.year % 100);
  return text;
}

// Degrees and minutes with five decimals; rounding is done on the whole value so that
// 59.999995 minutes becomes the next degree rather than "60.00000".
std::string DegreesMinutes(double degrees, int degreeDigits, char positive, char negative) {
  const double magnitude = std::fabs(degrees);
  // Rounding is done in units of 1/100000 minute. For example, 37.35706 degrees gives 224142360
  // units, which splits into 37 degrees and 2142360, and then into 21 minutes and 42360. The
  // result is "3721.42360".
  const long long units = std::llround(magnitude * 60.0 * 100000.0);
  const long long whole = units / (60LL * 100000);
  const long long rest = units % (60LL * 100000);
  char text[40];
  std::snprintf(text, sizeof text, "%0*lld%02lld.%05lld,%c", degreeDigits, whole, rest / 100000,
                rest % 100000, degrees < 0 && units != 0 ? negative : positive);
  return text;
}

// Without a fix the position fields stay empty, as receivers leave them.
std::string PositionFields(const NavigationFix& fix) {
  // The three commas make four empty fields: latitude, N/S, longitude and E/W.
  if (fix.kind == FixKind::kNone) return ",,,";
  return NmeaLatitude(fix.latitude) + "," + NmeaLongitude(fix.longitude);
}

// NMEA 2.3 mode indicator.
char ModeIndicator(const NavigationFix& fix) {
  switch (fix.kind) {
    case FixKind::kNone:
      return 'N';
    case FixKind::kDeadReckoning:
      return 'E';
    default:
      return fix.differential ? 'D' : 'A';
  }
}

}  // namespace

std::string NmeaLine(const std::string& text) {
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", NmeaChecksum(text.data(), text.size()));
  return "$" + text + tail;
}

std::string NmeaLatitude(double degrees) {
  return DegreesMinutes(degrees, 2, 'N', 'S');
}

std::string NmeaLongitude(double degrees) {
  return DegreesMinutes(degrees, 3, 'E', 'W');
}

std::string NmeaGga(const NavigationFix& fix) {
  // GGA quality is 0 with no fix, 6 for dead reckoning, 2 with DGPS and 1 otherwise.
  int quality = 0;
  switch (fix.kind) {
    case FixKind::kNone:
      quality = 0;
      break;
    case FixKind::kDeadReckoning:
      quality = 6;
      break;
    default:
      quality = fix.differential ? 2 : 1;
  }
  char counts[16];
  std::snprintf(counts, sizeof counts, "%d,%02d", quality, fix.satellitesInFix);
  // The height field is empty without a fix, while HDOP is still written.
  const std::string height = fix.kind == FixKind::kNone ? "" : DecimalText(fix.height, 1);
  // The trailing fields leave the geoid separation, the DGPS age and the station empty.
  return NmeaLine("GPGGA," + TimeField(fix.utc) + "," + PositionFields(fix) + "," + counts + "," +
                  DecimalText(fix.hdop, 1) + "," + height + ",M,,M,,");
}

std::string NmeaRmc(const NavigationFix& fix) {
  // Status is 'V' with no fix and 'A' otherwise.
  const char status = fix.kind == FixKind::kNone ? 'V' : 'A';
  return NmeaLine("GPRMC," + TimeField(fix.utc) + "," + status + "," + PositionFields(fix) + "," +
                  DecimalText(fix.speed * kKnotsPerMetrePerSecond, 2) + "," +
                  DecimalText(fix.heading, 1) + "," + DateField(fix.utc) + ",,," +
                  ModeIndicator(fix));
}

std::string NmeaGsa(const NavigationFix& fix) {
  // GSA mode is 1 with no fix, 3 for a 3D fix, and 2 for both 2D and dead reckoning.
  int mode = 1;
  if (fix.kind == FixKind::k3D)
    mode = 3;
  else if (fix.kind != FixKind::kNone)
    mode = 2;
  std::string text = "GPGSA,A," + std::to_string(mode);
  // Exactly kFixSatellites fields are always written, and those past satelliteCount stay empty.
  for (int i = 0; i < kFixSatellites; ++i) {
    text += ",";
    if (i < fix.satelliteCount) {
      char number[8];
      std::snprintf(number, sizeof number, "%02d", fix.satellites[i]);
      text += number;
    }
  }
  // Only the horizontal DOP is reported by the receiver.
  return NmeaLine(text + ",," + DecimalText(fix.hdop, 1) + ",");
}

std::string NmeaVtg(const NavigationFix& fix) {
  // The magnetic course stays empty. Speed goes out as knots and also as km/h, which is m/s times
  // 3.6.
  return NmeaLine("GPVTG," + DecimalText(fix.heading, 1) + ",T,,M," +
                  DecimalText(fix.speed * kKnotsPerMetrePerSecond, 2) + ",N," +
                  DecimalText(fix.speed * 3.6, 2) + ",K," + ModeIndicator(fix));
}

std::vector<std::string> NmeaGsv(const TrackerSection& section) {
  // Channels whose satellite number is 0 are left out of the count and the sentences.
  std::vector<const TrackerChannel*> tracked;
  for (const TrackerChannel& channel : section.channels) {
    if (channel.satellite != 0) tracked.push_back(&channel);
  }
  const int total = static_cast<int>(tracked.size());
  // With no tracked channel, one sentence still reports 0 in view. Nine channels need (9 + 3) / 4
  // = 3 sentences.
  const int sentences = total == 0 ? 1 : (total + 3) / 4;
  std::vector<std::string> out;
  for (int n = 0; n < sentences; ++n) {
    char head[64];
    std::snprintf(head, sizeof head, "GPGSV,%d,%d,%02d", sentences, n + 1, total);
    std::string text = head;
    for (int i = n * 4; i < total && i < n * 4 + 4; ++i) {
      const TrackerChannel& c = *tracked[i];
      // Out-of-range raw values are brought into the ranges NMEA readers accept.
      int elevation = c.elevation / 2;
      // The elevation is half the raw value, capped at 90 degrees.
      if (elevation > 90) elevation = 90;
      // The raw azimuth times 1.5 is folded into 0 to 359, so a raw 250 gives 375 and then 15.
      const int azimuth = c.azimuth * 3 / 2 % 360;
      char block[40];
      // A zero C/N0 leaves the SNR field empty, and values above 99 are capped to fit two digits.
      if (c.AverageCNo == 0) {
        std::snprintf(block, sizeof block, ",%02d,%02d,%03d,", c.satellite, elevation, azimuth);
      } else {
        std::snprintf(block, sizeof block, ",%02d,%02d,%03d,%02d", c.satellite, elevation, azimuth,
                      c.AverageCNo > 99 ? 99 : c.AverageCNo);
      }
      text += block;
    }
    out.push_back(NmeaLine(text));
  }
  return out;
}

// Only types 2, 4 and 23 produce sentences.
std::vector<std::string> NmeaSentencesFor(const MessageRecord& record, int generation) {
  switch (record.type) {
    case 2: {
      const NavigationFix fix = NavigationFixFrom(record.navigation, generation);
      return {NmeaGga(fix), NmeaRmc(fix), NmeaGsa(fix), NmeaVtg(fix)};
    }
    case 4:
    case 23:
      return NmeaGsv(record.tracker);
    default:
      return {};
  }
}
