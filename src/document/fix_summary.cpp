/*
 * Turns a FixStatistics into the ordered list of summary lines. The lines cover time to first fix,
 * epoch counts by fix class, the share of epochs with a fix and the longest outage, and the
 * precision of the mean position. Accuracy against truth is added only when `withTruth` is set.
 * Figures go through Add, which formats the value when its condition holds and otherwise shows
 * "n/a" with no unit. Counts go through AddCount and always have a value. The order of the calls
 * is the order the lines are shown in, and SummaryText turns one line into a single string.
 */
#include "document/fix_summary.h"

#include <cstdio>

namespace {

constexpr const char* kMissing = "n/a";

// 64 bytes hold every format used here; snprintf cuts anything longer and keeps the terminating
// null, e.g. "%.7f" with 51.5 gives "51.5000000".
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

void Add(std::vector<SummaryLine>& lines, const char* name, bool known, const char* format,
         double value, const char* unit, const char* definition) {
  // The value argument is still evaluated by the caller; when `known` is false it is just dropped,
  // and the unit is left empty so that "n/a" never reads as "n/a s".
  if (known) {
    lines.push_back({name, Format(format, value), unit, definition});
  } else {
    lines.push_back({name, kMissing, "", definition});
  }
}

void AddCount(std::vector<SummaryLine>& lines, const char* name, size_t count,
              const char* definition) {
  lines.push_back({name, std::to_string(count), "", definition});
}

}  // namespace

std::vector<SummaryLine> SummaryLines(const FixStatistics& s, bool withTruth) {
  std::vector<SummaryLine> lines;
  const TimeToFirstFix& t = s.ttff();
  // All three time-to-first-fix figures depend on at least one start having reached a fix, so one
  // flag gates them together.
  const bool timed = !t.seconds.empty();
  Add(lines, "Time to first fix", timed, "%.1f", t.Last(), "s",
      "From the data source opening or the last receiver initialisation to the first 2-D, "
      "3-D or DGPS fix, on the receiver's clock; the latest start that reached a fix");
  Add(lines, "Best time to first fix", timed, "%.1f", t.Best(), "s",
      "The shortest time to first fix of all starts");
  Add(lines, "Mean time to first fix", timed, "%.1f", t.Mean(), "s",
      "The mean time to first fix over all starts that reached a fix");
  AddCount(lines, "Starts with a fix", t.seconds.size(),
           "Starts (source opened or receiver initialised) that reached a fix");
  AddCount(lines, "Epochs", s.epochs(), "Navigation solutions received since reset");
  AddCount(lines, "No fix", s.Count(FixClass::kNoFix),
           "Epochs without a fix: no solution, fewer than three satellites, dead reckoning "
           "or DOP mask exceeded");
  AddCount(lines, "2-D fixes", s.Count(FixClass::k2D), "Epochs with a 2-D fix without DGPS");
  AddCount(lines, "3-D fixes", s.Count(FixClass::k3D), "Epochs with a 3-D fix without DGPS");
  AddCount(lines, "DGPS fixes", s.Count(FixClass::kDgps),
           "Epochs with a 2-D or 3-D fix using DGPS corrections");
  // The fraction becomes a percentage, e.g. 0.875 gives "87.5" with unit "%"; with no epochs both
  // this line and the outage line show "n/a".
  Add(lines, "Epochs with a fix", s.epochs() > 0, "%.1f", 100 * s.FixFraction(), "%",
      "The share of epochs with a 2-D, 3-D or DGPS fix");
  Add(lines, "Longest outage", s.epochs() > 0, "%.1f", s.LongestOutage(), "s",
      "The longest time without a fix after a fix, from the first epoch without one to the "
      "next fix (or the latest epoch while it lasts)");

  // Precision() is called once and its figures are reused for every precision line; all of them
  // are missing when no fix went into it.
  const PrecisionFigures p = s.Precision();
  const bool fixed = p.fixes > 0;
  AddCount(lines, "Fixes for precision", p.fixes,
           "Fixes the mean position and standard deviations are taken over: all since reset "
           "or those in the chosen window");
  Add(lines, "Mean latitude", fixed, "%.7f", p.latitude, "°", "Latitude of the mean position");
  Add(lines, "Mean longitude", fixed, "%.7f", p.longitude, "°", "Longitude of the mean position");
  Add(lines, "Mean height", fixed, "%.2f", p.height, "m",
      "Height above the WGS-84 ellipsoid of the mean position");
  Add(lines, "Std dev north", fixed, "%.2f", p.north, "m",
      "Sample standard deviation of the fixes north of their mean");
  Add(lines, "Std dev east", fixed, "%.2f", p.east, "m",
      "Sample standard deviation of the fixes east of their mean");
  Add(lines, "Std dev up", fixed, "%.2f", p.up, "m",
      "Sample standard deviation of the fixes' height");
  // Without truth the list ends here, so callers get the accuracy lines only on request.
  if (!withTruth) return lines;

  // Every accuracy figure is gated on at least one pair, like the precision figures on at least
  // one fix.
  const AccuracyFigures a = s.Accuracy();
  const bool paired = a.pairs > 0;
  AddCount(lines, "Fixes paired with truth", a.pairs,
           "Fixes compared with the truth record paired with them");
  Add(lines, "Horizontal error mean", paired, "%.2f", a.horizontalMean, "m",
      "Mean distance of the fix from the truth along the ground");
  Add(lines, "Horizontal RMS", paired, "%.2f", a.horizontalRms, "m",
      "Root mean square of the horizontal error");
  Add(lines, "Vertical error mean", paired, "%.2f", a.verticalMean, "m",
      "Mean of the absolute height error");
  Add(lines, "Vertical RMS", paired, "%.2f", a.verticalRms, "m",
      "Root mean square of the height error");
  Add(lines, "CEP50", paired, "%.2f", a.cep50, "m",
      "Circular error probable: the median horizontal error, over the latest 10000 pairs");
  Add(lines, "CEP95", paired, "%.2f", a.cep95, "m",
      "The radius holding 95 % of the horizontal errors, over the latest 10000 pairs");
  Add(lines, "2DRMS", paired, "%.2f", a.twoDrms, "m", "Twice the horizontal RMS");
  Add(lines, "R95 vertical", paired, "%.2f", a.r95, "m",
      "The absolute height error 95 % of the pairs stay within, over the latest 10000 pairs");
  Add(lines, "Horizontal error max", paired, "%.2f", a.horizontalMax, "m",
      "The largest horizontal error");
  Add(lines, "Vertical error max", paired, "%.2f", a.verticalMax, "m",
      "The largest absolute height error");
  return lines;
}

// Counts and missing values carry no unit, so they print as e.g. "Epochs: 120" or "CEP50: n/a".
std::string SummaryText(const SummaryLine& line) {
  std::string text = line.name + ": " + line.value;
  if (!line.unit.empty()) text += " " + line.unit;
  return text;
}
