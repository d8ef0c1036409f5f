/*
 * Builds NMEA sentences from a sky snapshot and a GPS time. UtcText and DateText turn the week and
 * time of week into UTC fields, Angle formats degrees as degrees and minutes, and each builder
 * formats the body of one sentence. Tick chooses the sentences that are due from the per-sentence
 * rates, then wraps each body with "$", the optional checksum and CR LF.
 */
#include "nmea_output.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "protocol/nmea_sentences.h"

namespace {

struct Civil {
  int year, month, day;
};

// Days since 1970-01-01 to a calendar date (proleptic Gregorian).
Civil CivilFromDays(long days) {
  // Moves the epoch to 1 March of year 0, so each leap day falls at the end of its year, and
  // splits time into 400-year eras of 146097 days; day 0 comes out as 1970-01-01.
  days += 719468;
  const long era = (days >= 0 ? days : days - 146096) / 146097;
  const long doe = days - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return Civil{year, month, day};
}

// 6 January 1980 counted from 1 January 1970.
constexpr long kGpsEpochDays = 3657;

std::string UtcText(const GpsTime& time) {
  // Time of week is in hundredths; 4523456 becomes hours 12, minutes 33, seconds 54 and hundredths
  // 56, giving "123354.56".
  const unsigned hundredths = time.tow % (86400u * 100u);
  char text[32];
  std::snprintf(text, sizeof text, "%02u%02u%02u.%02u", hundredths / 360000, hundredths / 6000 % 60,
                hundredths / 100 % 60, hundredths % 100);
  return text;
}

std::string DateText(const GpsTime& time) {
  // Week 0 with tow 0 gives day 3657, which prints as "060180".
  const long days = kGpsEpochDays + long{time.week} * 7 + static_cast<long>(time.tow / 8640000);
  const Civil c = CivilFromDays(days);
  char text[48];
  std::snprintf(text, sizeof text, "%02d%02d%02d", c.day, c.month, c.year % 100);
  return text;
}

// "ddmm.mmmm,N" or "dddmm.mmmm,E".
std::string Angle(double degrees, bool latitude) {
  const char hemisphere = latitude ? (degrees < 0 ? 'S' : 'N') : (degrees < 0 ? 'W' : 'E');
  degrees = std::fabs(degrees);
  int whole = static_cast<int>(degrees);
  double minutes = (degrees - whole) * 60;
  // Minutes that would print as 60.0000 are carried into the degrees, so 51.9999999 prints as
  // "5200.0000".
  if (minutes >= 59.99995) {
    minutes = 0;
    ++whole;
  }
  char text[32];
  std::snprintf(text, sizeof text, latitude ? "%02d%07.4f,%c" : "%03d%07.4f,%c", whole, minutes,
                hemisphere);
  return text;
}

// Height of the geoid above the ellipsoid; a fixed value is plausible enough here.
constexpr double kGeoidSeparation = -32.0;

}  // namespace

std::string NmeaOutput::Sentence(const std::string& text, bool checksum) {
  std::string s = "$" + text;
  if (checksum) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "*%02X", NmeaChecksum(text.data(), text.size()));
    s += digits;
  }
  return s + "\r\n";
}

std::string NmeaOutput::Gga(const SkySnapshot& sky, const GpsTime& time) const {
  char text[160];
  // The altitude field is the ellipsoid height minus the separation, so with -32 a height of 100
  // prints as 132.0.
  std::snprintf(text, sizeof text, "GPGGA,%s,%s,%s,%d,%02u,%.1f,%.1f,M,%.1f,M,,",
                UtcText(time).c_str(), Angle(sky.geodetic.lat, true).c_str(),
                Angle(sky.geodetic.lon, false).c_str(), sky.navigating ? 1 : 0,
                static_cast<unsigned>(sky.used.size()), sky.hdop,
                sky.geodetic.height - kGeoidSeparation, kGeoidSeparation);
  return text;
}

std::string NmeaOutput::Gll(const SkySnapshot& sky, const GpsTime& time) const {
  char text[128];
  std::snprintf(text, sizeof text, "GPGLL,%s,%s,%s,%c", Angle(sky.geodetic.lat, true).c_str(),
                Angle(sky.geodetic.lon, false).c_str(), UtcText(time).c_str(),
                sky.navigating ? 'A' : 'V');
  return text;
}

std::string NmeaOutput::Gsa(const SkySnapshot& sky) const {
  std::string text = std::string("GPGSA,A,") + (sky.navigating ? "3" : "1");
  for (size_t i = 0; i < 12; ++i) {
    text += ",";
    if (i < sky.used.size()) {
      char n[8];
      std::snprintf(n, sizeof n, "%02u", sky.used[i]);
      text += n;
    }
  }
  char dops[48];
  std::snprintf(dops, sizeof dops, ",%.1f,%.1f,%.1f", sky.pdop, sky.hdop, sky.vdop);
  return text + dops;
}

std::vector<std::string> NmeaOutput::Gsv(const SkySnapshot& sky) const {
  std::vector<std::string> out;
  const size_t n = sky.visible.size();
  // Four satellites per message, and an empty sky still sends one message with a count of 0; 9
  // visible satellites make 3 messages.
  const size_t messages = n == 0 ? 1 : (n + 3) / 4;
  for (size_t m = 0; m < messages; ++m) {
    char head[80];
    std::snprintf(head, sizeof head, "GPGSV,%zu,%zu,%02zu", messages, m + 1, n);
    std::string text = head;
    for (size_t i = m * 4; i < n && i < m * 4 + 4; ++i) {
      const SkySatellite& s = sky.visible[i];
      // The signal field stays empty for satellites not found among the channels; if several
      // channels match, the last one wins.
      int cno = 0;
      for (const SkySatellite& c : sky.channels) {
        if (c.prn == s.prn) cno = c.cno;
      }
      char sat[32];
      if (cno > 0) {
        std::snprintf(sat, sizeof sat, ",%02u,%02ld,%03ld,%02d", s.prn, std::lround(s.elevation),
                      std::lround(s.azimuth) % 360, cno);
      } else {
        std::snprintf(sat, sizeof sat, ",%02u,%02ld,%03ld,", s.prn, std::lround(s.elevation),
                      std::lround(s.azimuth) % 360);
      }
      text += sat;
    }
    out.push_back(text);
  }
  return out;
}

std::string NmeaOutput::Rmc(const SkySnapshot& sky, const GpsTime& time) const {
  char text[160];
  // Speed is divided by 0.514444 to give knots, so it is taken as metres per second, which matches
  // the km/h value built as speed times 3.6 in VTG.
  std::snprintf(text, sizeof text, "GPRMC,%s,%c,%s,%s,%.1f,%.1f,%s,,", UtcText(time).c_str(),
                sky.navigating ? 'A' : 'V', Angle(sky.geodetic.lat, true).c_str(),
                Angle(sky.geodetic.lon, false).c_str(), sky.speed / 0.514444, sky.course,
                DateText(time).c_str());
  return text;
}

std::string NmeaOutput::Vtg(const SkySnapshot& sky) const {
  char text[96];
  std::snprintf(text, sizeof text, "GPVTG,%.1f,T,,M,%.1f,N,%.1f,K", sky.course,
                sky.speed / 0.514444, sky.speed * 3.6);
  return text;
}

std::vector<std::string> NmeaOutput::Tick(uint32_t tick, const SkySnapshot& sky,
                                          const GpsTime& time, const NmeaSettings& settings) const {
  std::vector<std::string> texts;
  auto due = [&](int index) {
    const uint8_t rate = settings.rates[index];
    // A rate is a period in seconds: rate 5 sends at ticks 0, 5, 10, and so on, and rate 0 turns
    // the sentence off.
    return rate != 0 && tick % rate == 0;
  };
  if (due(0)) texts.push_back(Gga(sky, time));
  if (due(1)) texts.push_back(Gll(sky, time));
  if (due(2)) texts.push_back(Gsa(sky));
  if (due(3)) {
    for (std::string& s : Gsv(sky)) texts.push_back(std::move(s));
  }
  if (due(4)) texts.push_back(Rmc(sky, time));
  if (due(5)) texts.push_back(Vtg(sky));
  // The development sentence goes out every 10th tick, whatever the rates say.
  if (settings.development && tick % 10 == 0) {
    char text[64];
    std::snprintf(text, sizeof text, "PVLK105,%u,%zu", static_cast<unsigned>(time.tow / 100),
                  sky.used.size());
    texts.push_back(text);
  }
  std::vector<std::string> sentences;
  for (const std::string& t : texts) sentences.push_back(Sentence(t, settings.checksums));
  return sentences;
}
