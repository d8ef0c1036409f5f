// C/N0 of each satellite over a sliding window of receiver time, for the signal
// history plot. Each tracker record adds one sample per satellite in it; a navigation
// record marks which of the latest samples were used in the fix. Memory is bounded by
// the window: older samples and satellites without samples are dropped as data comes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "protocol/message_record.h"

struct CnoSample {
  double time;     // receiver seconds since the GPS epoch
  uint32_t epoch;  // tracker record number: samples of consecutive records are joined
  uint8_t cno;     // dB-Hz; 0 when the channel has no signal
  bool used;
};

class SignalHistory {
 public:
  using Samples = std::deque<CnoSample>;
  static constexpr double kShortestWindow = 60;
  static constexpr double kLongestWindow = 3600;
  // Also a bound for sources without time, or with many records a second.
  static constexpr size_t kMaxSamplesPerSatellite = 36000;

  void SetWindow(double seconds);
  double window() const { return window_; }
  void AddTracker(const TrackerSection& tracker);
  void AddNavigation(const NavigationSection& navigation);
  void Clear();

  const std::map<int, Samples>& satellites() const { return satellites_; }
  // Receiver time of the latest sample; the right edge of the plot.
  double latest() const { return latest_; }
  uint32_t epoch() const { return epoch_; }
  size_t SampleCount() const;
  // "week,tow,satellite,cno,used" lines in time order, with a header line.
  std::string CsvText() const;

 private:
  void Trim();

  double window_ = 600;
  std::map<int, Samples> satellites_;
  double latest_ = 0;
  bool timed_ = false;    // a record with a time was seen
  double lastKnown_ = 0;  // latest time of any record
  uint32_t epoch_ = 0;
  // The latest fix list: receivers send it before or after the tracker of an epoch.
  NavigationSection lastNavigation_{};
};
