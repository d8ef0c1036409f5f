/*
 * Tests that the fix summary turns collected fix statistics into labelled text lines: "n/a" where
 * nothing has been measured yet, and one figure with its unit once epochs and truth pairs exist.
 * Fix builds a navigation section on the equator, offset by whole metres north, east and up, so
 * each truth pair has a known horizontal and vertical error. Texts also checks that every line has
 * a definition, and the truth argument decides whether the truth-based lines appear.
 */
#include "document/fix_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// At latitude and longitude zero, x points up, y east and z north, so Fix can add metre offsets
// straight onto the axes.
constexpr int32_t kEquator = 6378137;

NavigationSection Fix(double time, uint8_t Mode1, int north = 0, int east = 0, int up = 0) {
  NavigationSection n{};
  n.id = 2;
  n.Mode1 = Mode1;
  n.week = 2100;
  // Time of week is kept in hundredths of a second: 131 s becomes 13100.
  n.tow = static_cast<uint32_t>(time * 100);
  n.x = kEquator + up;
  n.y = east;
  n.z = north;
  return n;
}

std::vector<std::string> Texts(const FixStatistics& stats, bool withTruth) {
  std::vector<std::string> texts;
  for (const SummaryLine& line : SummaryLines(stats, withTruth)) {
    // Checked for every line, so every test that calls Texts also checks that no line lacks its
    // definition.
    EXPECT_FALSE(line.definition.empty()) << line.name;
    texts.push_back(SummaryText(line));
  }
  return texts;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(FixSummaryTest, NothingYetShowsNotAvailable) {
  FixStatistics stats;
  const std::vector<std::string> texts = Texts(stats, true);
  for (const char* expected :
       {"Time to first fix: n/a", "Epochs: 0", "Epochs with a fix: n/a", "Mean latitude: n/a",
        "Std dev up: n/a", "Fixes paired with truth: 0", "CEP50: n/a", "2DRMS: n/a"})
    EXPECT_TRUE(Has(texts, expected)) << expected;
}

TEST(FixSummaryTest, OneFigureALineWithItsUnit) {
  FixStatistics stats;
  stats.MarkStart();
  // Mode1 0 is no fix and 4 a 3-D fix; the expected 31.0 s is the gap from this epoch at 100 s to
  // the fix at 131 s, and one fix in two epochs gives 50.0 %.
  stats.AddEpoch(Fix(100, 0));
  stats.AddEpoch(Fix(131, 4));
  // Errors 5, 0, 10 and 3 m: CEP50 4, CEP95 9.25, 2DRMS 2 x sqrt(33.5) = 11.576.
  NavigationSection truth{};
  truth.id = 1;
  truth.x = kEquator;
  // Each triple is north, east, up: horizontal errors 5, 0, 10 and 3 m (mean 4.50) and vertical
  // errors 0, 2, 1 and 4 m (max 4.00).
  for (const auto& e : std::vector<std::vector<int>>{{3, 4, 0}, {0, 0, 2}, {6, 8, -1}, {-3, 0, 4}})
    stats.AddTruthPair(Fix(131, 4, e[0], e[1], e[2]), truth);

  const std::vector<std::string> texts = Texts(stats, true);
  for (const char* expected :
       {"Time to first fix: 31.0 s", "Best time to first fix: 31.0 s", "Starts with a fix: 1",
        "Epochs: 2", "No fix: 1", "3-D fixes: 1", "Epochs with a fix: 50.0 %",
        "Mean latitude: 0.0000000 °", "Mean height: 0.00 m", "Fixes paired with truth: 4",
        "Horizontal error mean: 4.50 m", "CEP50: 4.00 m", "CEP95: 9.25 m", "2DRMS: 11.58 m",
        "R95 vertical: 3.70 m", "Horizontal error max: 10.00 m", "Vertical error max: 4.00 m"})
    EXPECT_TRUE(Has(texts, expected)) << expected;

  // Asking without truth drops the truth-based figures but keeps the others.
  const std::vector<std::string> withoutTruth = Texts(stats, false);
  EXPECT_FALSE(Has(withoutTruth, "CEP50: 4.00 m"));
  EXPECT_TRUE(Has(withoutTruth, "Time to first fix: 31.0 s"));
}

}  // namespace
