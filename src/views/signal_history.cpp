#include "views/signal_history.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <vector>

#include "protocol/mode_text.h"

namespace {

constexpr double kSecondsPerWeek = 604800;

double RecordTime(uint16_t week, uint32_t tow) {
  if (week == 0 && tow == 0) return -1;
  return week * kSecondsPerWeek + tow / 100.0;
}

}  // namespace

void SignalHistory::SetWindow(double seconds) {
  window_ = std::clamp(seconds, kShortestWindow, kLongestWindow);
  Trim();
}

void SignalHistory::Clear() {
  satellites_.clear();
  latest_ = 0;
  timed_ = false;
  lastKnown_ = 0;
  epoch_ = 0;
  lastNavigation_ = NavigationSection{};
}

void SignalHistory::AddTracker(const TrackerSection& tracker) {
  double time = RecordTime(tracker.week, tracker.tow);
  if (time < 0) {
    // The compact tracker carries no time: the latest known time, or one second a
    // record when the source has never given one.
    time = timed_ ? lastKnown_ : latest_ + 1;
  } else {
    timed_ = true;
  }
  // A clock set back (a new source, a replay from the start) begins a new history.
  if (time < latest_) {
    const bool wasTimed = timed_;
    Clear();
    timed_ = wasTimed;
  }
  latest_ = time;
  lastKnown_ = std::max(lastKnown_, time);
  ++epoch_;
  for (const TrackerChannel& slot : tracker.channels) {
    if (slot.satellite == 0) continue;
    Samples& samples = satellites_[slot.satellite];
    // A satellite in two slots of one record is shown once.
    if (!samples.empty() && samples.back().epoch == epoch_) continue;
    samples.push_back(
        {time, epoch_, slot.AverageCNo, IsUsedInFix(lastNavigation_, slot.satellite)});
  }
  Trim();
}

void SignalHistory::AddNavigation(const NavigationSection& navigation) {
  lastNavigation_ = navigation;
  const double time = RecordTime(navigation.week, navigation.tow);
  if (time >= 0) {
    timed_ = true;
    lastKnown_ = time;
  }
  // The latest tracker samples take this fix list when they are of the same moment;
  // a later one belongs to the tracker still to come.
  if (time >= 0 && time != latest_) return;
  for (auto& [satellite, samples] : satellites_) {
    if (samples.empty() || samples.back().epoch != epoch_) continue;
    samples.back().used = IsUsedInFix(navigation, satellite);
  }
}

void SignalHistory::Trim() {
  const double oldest = latest_ - window_;
  for (auto it = satellites_.begin(); it != satellites_.end();) {
    Samples& samples = it->second;
    while (!samples.empty() &&
           (samples.front().time < oldest || samples.size() > kMaxSamplesPerSatellite))
      samples.pop_front();
    it = samples.empty() ? satellites_.erase(it) : std::next(it);
  }
}

size_t SignalHistory::SampleCount() const {
  size_t count = 0;
  for (const auto& entry : satellites_) count += entry.second.size();
  return count;
}

std::string SignalHistory::CsvText() const {
  std::vector<std::tuple<double, int, const CnoSample*>> rows;
  rows.reserve(SampleCount());
  for (const auto& [satellite, samples] : satellites_)
    for (const CnoSample& s : samples) rows.emplace_back(s.time, satellite, &s);
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
  });
  std::string text = "week,tow,satellite,cno,used\n";
  char line[96];
  for (const auto& [time, satellite, sample] : rows) {
    const double week = std::floor(time / kSecondsPerWeek);
    std::snprintf(line, sizeof line, "%.0f,%.2f,%d,%d,%d\n", week, time - week * kSecondsPerWeek,
                  satellite, sample->cno, sample->used ? 1 : 0);
    text += line;
  }
  return text;
}
