// Fix statistics kept while data comes in: time to first fix per start, fix counts by
// mode, outages, precision of the fixes and their accuracy against paired truth.
// Running figures cost O(1) a fix; percentiles are taken over a bounded window of the
// latest errors when asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "protocol/message_record.h"

enum class FixClass { kNoFix, k2D, k3D, kDgps };

// The kind of solution a navigation record's Mode1 reports. Bad DOP, fewer than three
// satellites and dead reckoning are not fixes; a fix with DGPS corrections counts as
// DGPS whatever its dimension.
FixClass ClassifyFix(uint8_t Mode1);

// The receiver's time of a record in seconds since the GPS epoch; negative when the
// record carries no time (week and time of week both zero).
double RecordSeconds(const NavigationSection& n);

struct NorthEastUp {
  double north;
  double east;
  double up;
};

// Offset of a measured position from the truth, in the truth's local north, east and
// up: the same rotation the tracking view's position marker uses.
NorthEastUp OffsetFromTruth(const NavigationSection& measured, const NavigationSection& truth);

// Mean and sample standard deviation over values added and, for a sliding window,
// removed again. Values are offsets of a few metres, so plain sums keep their digits.
class RunningMoments {
 public:
  void Add(double v) {
    ++count_;
    sum_ += v;
    squares_ += v * v;
  }
  void Remove(double v) {
    --count_;
    sum_ -= v;
    squares_ -= v * v;
  }
  size_t count() const { return count_; }
  double Mean() const { return count_ ? sum_ / count_ : 0; }
  double StdDev() const;
  double Rms() const;

 private:
  size_t count_ = 0;
  double sum_ = 0;
  double squares_ = 0;
};

// Value at fraction `p` (0..1) of the sorted values, interpolating between neighbours;
// 0.5 gives the median. 0 for no values.
double Percentile(std::vector<double> values, double p);

struct TimeToFirstFix {
  std::vector<double> seconds;  // one per start that reached a fix, in order
  bool waiting = false;         // a start is still without a fix
  double Last() const { return seconds.empty() ? 0 : seconds.back(); }
  double Best() const;
  double Mean() const;
};

struct PrecisionFigures {
  size_t fixes = 0;
  double latitude = 0;   // degrees
  double longitude = 0;  // degrees
  double height = 0;     // metres above the ellipsoid
  double north = 0;      // standard deviations, metres
  double east = 0;
  double up = 0;
};

struct AccuracyFigures {
  size_t pairs = 0;
  double horizontalMean = 0;
  double horizontalRms = 0;
  double verticalMean = 0;  // of the absolute vertical error
  double verticalRms = 0;
  double cep50 = 0;  // median horizontal error over the recent window
  double cep95 = 0;
  double twoDrms = 0;  // twice the horizontal RMS
  double r95 = 0;      // 95th percentile of the absolute vertical error, recent window
  double horizontalMax = 0;
  double verticalMax = 0;
};

class FixStatistics {
 public:
  // Pairs kept for percentiles and the scatter plot.
  static constexpr size_t kRecentPairs = 10000;
  // Fixes kept for the longest precision window, whatever the rate.
  static constexpr size_t kWindowFixes = 200000;
  static constexpr double kLongestWindow = 3600;

  // The data source opened or the receiver was told to start again: the next
  // navigation record's time is where the next time to first fix is counted from.
  void MarkStart();
  // One navigation record of the measured data.
  void AddEpoch(const NavigationSection& n);
  // A measured fix and the truth record paired with it.
  void AddTruthPair(const NavigationSection& measured, const NavigationSection& truth);

  // Seconds of the latest fixes the precision is taken over; 0 for all since reset.
  void SetWindow(double seconds);
  double window() const { return window_; }
  // Clears what was measured over the fixes; the times to first fix stay.
  void Reset();

  const TimeToFirstFix& ttff() const { return ttff_; }
  size_t epochs() const { return epochs_; }
  size_t Count(FixClass kind) const { return counts_[static_cast<int>(kind)]; }
  double FixFraction() const;
  // Longest stretch without a fix after the first fix, an ongoing one included.
  double LongestOutage() const;
  PrecisionFigures Precision() const;
  AccuracyFigures Accuracy() const;
  const std::deque<NorthEastUp>& RecentErrors() const { return recent_; }

 private:
  struct WindowFix {
    double time;
    double north, east, up;  // from the reference point
  };
  void AddToWindow(const NavigationSection& n, double time);
  void RebuildWindow();

  // Time to first fix.
  bool startPending_ = false;
  double startTime_ = 0;
  double lastTime_ = -1;
  TimeToFirstFix ttff_;

  // Counts and outages.
  size_t epochs_ = 0;
  size_t counts_[4] = {};
  bool hadFix_ = false;
  bool inOutage_ = false;
  double outageStart_ = 0;
  double longestOutage_ = 0;

  // Precision, in a local frame at the first fix since reset.
  double window_ = 0;
  bool haveReference_ = false;
  double reference_[3] = {};
  double rotation_[3][3] = {};
  std::deque<WindowFix> fixes_;  // the last hour at most
  size_t windowBegin_ = 0;       // first entry of fixes_ inside the window
  RunningMoments all_[3];        // north, east, up over every fix since reset
  RunningMoments inWindow_[3];

  // Accuracy.
  RunningMoments horizontal_, vertical_;
  double horizontalMax_ = 0;
  double verticalMax_ = 0;
  std::deque<NorthEastUp> recent_;
};
