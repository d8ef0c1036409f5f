// The fix statistics as lines of name, value and unit, with the definition of each:
// the statistics view paints them and the headless decoder prints them, so both show
// the same figures in the same words.
#pragma once

#include <string>
#include <vector>

#include "document/fix_statistics.h"

struct SummaryLine {
  std::string name;
  std::string value;  // "n/a" when there is nothing to show yet
  std::string unit;   // empty when the value has none or is missing
  std::string definition;
};

// Accuracy lines are included when `withTruth` is set.
std::vector<SummaryLine> SummaryLines(const FixStatistics& statistics, bool withTruth);

// "Name: value unit", or "Name: value" without a unit.
std::string SummaryText(const SummaryLine& line);
