/*
 * Keeps the fix statistics: it classifies each navigation record, times first fixes, counts fix
 * modes and outages, and tracks position precision and accuracy against truth. AddEpoch handles
 * every measured record. It updates the start time armed by MarkStart, the per-mode counts and the
 * outage state, and passes each fix on to AddToWindow. Precision offsets are rotated into a
 * north-east-up frame anchored at the first fix after a reset. They are summed both over all fixes
 * and over a sliding time window held in a deque. AddTruthPair feeds the accuracy sums and a
 * bounded list of recent errors that Accuracy takes its percentiles from.
 */
#include "document/fix_statistics.h"

#include <algorithm>
#include <cmath>

#include "protocol/geodesy.h"

namespace {

constexpr double kSecondsPerWeek = 604800;

void Rotate(const double m[3][3], const double d[3], double out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = m[i][0] * d[0] + m[i][1] * d[1] + m[i][2] * d[2];
}

}  // namespace

FixClass ClassifyFix(uint8_t Mode1) {
  // Checked before the mode bits, so a flagged record is no fix even with DGPS. 0xC4 gives kNoFix,
  // while 0x84 gives kDgps from mode 4 and bit 0x80.
  if (Mode1 & 0x40) return FixClass::kNoFix;  // DOP mask exceeded
  FixClass kind;
  switch (Mode1 & 0x07) {
    case 3:  // three satellites
    case 5:
      kind = FixClass::k2D;
      break;
    case 4:
    case 6:
      kind = FixClass::k3D;
      break;
    default:  // none, one or two satellites, dead reckoning
      return FixClass::kNoFix;
  }
  return (Mode1 & 0x80) ? FixClass::kDgps : kind;
}

double RecordSeconds(const NavigationSection& n) {
  if (n.week == 0 && n.tow == 0) return -1;
  // Time of week is in hundredths of a second: week 1000 and tow 12345 give 604800000 + 123.45 =
  // 604800123.45 seconds.
  return n.week * kSecondsPerWeek + n.tow / 100.0;
}

NorthEastUp OffsetFromTruth(const NavigationSection& measured, const NavigationSection& truth) {
  const GeodeticPosition at = EcefToGeodetic(truth.x, truth.y, truth.z);
  // The rotation is taken at the truth's latitude and longitude. Its rows map an ECEF difference
  // to north, east and down, so the third result is negated to give up.
  const NedMatrix ned = NedRotation(at.latitude, at.longitude);
  const double d[3] = {static_cast<double>(measured.x) - truth.x,
                       static_cast<double>(measured.y) - truth.y,
                       static_cast<double>(measured.z) - truth.z};
  NorthEastUp out;
  out.north = ned[0][0] * d[0] + ned[0][1] * d[1] + ned[0][2] * d[2];
  out.east = ned[1][0] * d[0] + ned[1][1] * d[1] + ned[1][2] * d[2];
  out.up = -(ned[2][0] * d[0] + ned[2][1] * d[1] + ned[2][2] * d[2]);
  return out;
}

double RunningMoments::StdDev() const {
  if (count_ < 2) return 0;
  // Sample variance from the plain sums. Values 1 and 3 give squares 10 and sum 4, so (10 - 16/2)
  // / 1 = 2, a deviation of about 1.41. A numerator made slightly negative by rounding yields 0.
  const double variance = (squares_ - sum_ * sum_ / count_) / (count_ - 1);
  return variance > 0 ? std::sqrt(variance) : 0;
}

double RunningMoments::Rms() const {
  // Root of the mean square, with no mean subtracted.
  return count_ ? std::sqrt(squares_ / count_) : 0;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Fractional index into the sorted copy: values 4, 1, 3, 2 at p 0.5 give index 1.5, so the
  // result is 2 + 0.5 * (3 - 2) = 2.5.
  const double at = std::clamp(p, 0.0, 1.0) * (values.size() - 1);
  const size_t below = static_cast<size_t>(at);
  // When p is 1, or there is a single value, the index lands on the last element, which has no
  // upper neighbour.
  if (below + 1 >= values.size()) return values.back();
  return values[below] + (at - below) * (values[below + 1] - values[below]);
}

double TimeToFirstFix::Best() const {
  return seconds.empty() ? 0 : *std::min_element(seconds.begin(), seconds.end());
}

double TimeToFirstFix::Mean() const {
  if (seconds.empty()) return 0;
  double sum = 0;
  for (double s : seconds) sum += s;
  return sum / seconds.size();
}

void FixStatistics::MarkStart() {
  startPending_ = true;
  // Waiting is set before any time is known, but AddEpoch records no first fix until a timed
  // record has set the start.
  ttff_.waiting = true;
  // Until the new first fix the receiver is expected to be without one: that time is
  // the time to first fix, not an outage.
  hadFix_ = false;
  inOutage_ = false;
}

void FixStatistics::AddEpoch(const NavigationSection& n) {
  const double time = RecordSeconds(n);
  const bool timed = time >= 0;
  // A receiver that starts again may set its clock back: count from the new clock.
  if (timed && ttff_.waiting && !startPending_ && time < startTime_) startTime_ = time;
  // The first timed record after MarkStart sets the start; untimed records leave it pending.
  if (timed && startPending_) {
    startPending_ = false;
    startTime_ = time;
  }
  const FixClass kind = ClassifyFix(n.Mode1);
  ++epochs_;
  ++counts_[static_cast<int>(kind)];
  if (kind == FixClass::kNoFix) {
    // An outage begins at the first timed no-fix record after a fix; no-fix records before any fix
    // since the start are not an outage.
    if (hadFix_ && !inOutage_ && timed) {
      inOutage_ = true;
      outageStart_ = time;
    }
  } else {
    // Example: a start at 100.00 s and a first fix at 135.50 s record 35.5 s. A fix on the same
    // record that set the start records 0.
    if (ttff_.waiting && !startPending_ && timed) {
      ttff_.waiting = false;
      ttff_.seconds.push_back(time - startTime_);
    }
    // An outage's length is known only when a fix returns, measured from its first no-fix record
    // to this fix.
    if (inOutage_ && timed) longestOutage_ = std::max(longestOutage_, time - outageStart_);
    inOutage_ = false;
    hadFix_ = true;
    AddToWindow(n, time);
  }
  // Untimed records leave the last time alone, so an ongoing outage is measured up to the latest
  // timed record.
  if (timed) lastTime_ = time;
}

double FixStatistics::LongestOutage() const {
  if (inOutage_ && lastTime_ > outageStart_)
    return std::max(longestOutage_, lastTime_ - outageStart_);
  return longestOutage_;
}

double FixStatistics::FixFraction() const {
  // Example: 100 epochs with 10 no-fix records give 0.9.
  return epochs_ ? 1.0 - static_cast<double>(Count(FixClass::kNoFix)) / epochs_ : 0;
}

void FixStatistics::AddToWindow(const NavigationSection& n, double time) {
  // The first fix after a reset sets the frame's origin and rotation, and every later offset uses
  // them.
  if (!haveReference_) {
    haveReference_ = true;
    reference_[0] = n.x;
    reference_[1] = n.y;
    reference_[2] = n.z;
    const GeodeticPosition at = EcefToGeodetic(n.x, n.y, n.z);
    const NedMatrix ned = NedRotation(at.latitude, at.longitude);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) rotation_[i][j] = ned[i][j];
  }
  const double d[3] = {n.x - reference_[0], n.y - reference_[1], n.z - reference_[2]};
  double ned[3];
  Rotate(rotation_, d, ned);
  // Up is the negated down component, as in OffsetFromTruth.
  const WindowFix fix{time, ned[0], ned[1], -ned[2]};
  const double offsets[3] = {fix.north, fix.east, fix.up};
  for (int i = 0; i < 3; ++i) all_[i].Add(offsets[i]);

  // Records without time cannot be placed in a window: they count towards "all" only.
  if (time < 0) return;
  // A clock set back starts the window again.
  if (!fixes_.empty() && time < fixes_.back().time) {
    fixes_.clear();
    windowBegin_ = 0;
    for (RunningMoments& m : inWindow_) m = RunningMoments();
  }
  fixes_.push_back(fix);
  if (window_ > 0)
    for (int i = 0; i < 3; ++i) inWindow_[i].Add(offsets[i]);
  // Fixes at or before time minus the window leave it. With a 60 s window and a fix at 100 s,
  // fixes at 40 s and earlier leave the window sums but stay in the deque.
  while (windowBegin_ < fixes_.size() &&
         (window_ > 0 && fixes_[windowBegin_].time <= time - window_)) {
    const WindowFix& old = fixes_[windowBegin_++];
    inWindow_[0].Remove(old.north);
    inWindow_[1].Remove(old.east);
    inWindow_[2].Remove(old.up);
  }
  // The deque keeps at most an hour and kWindowFixes entries. Dropping its front shifts every
  // index, so windowBegin_ moves down with it.
  while (!fixes_.empty() &&
         (fixes_.front().time <= time - kLongestWindow || fixes_.size() > kWindowFixes)) {
    if (windowBegin_ > 0) {
      --windowBegin_;
    } else if (window_ > 0) {
      // More fixes in the window than are kept: the window loses its oldest too.
      inWindow_[0].Remove(fixes_.front().north);
      inWindow_[1].Remove(fixes_.front().east);
      inWindow_[2].Remove(fixes_.front().up);
    }
    fixes_.pop_front();
  }
}

void FixStatistics::SetWindow(double seconds) {
  // Clamped to 0 through an hour, since the deque holds no older fixes; a negative value means all
  // fixes.
  window_ = std::clamp(seconds, 0.0, kLongestWindow);
  RebuildWindow();
}

void FixStatistics::RebuildWindow() {
  for (RunningMoments& m : inWindow_) m = RunningMoments();
  windowBegin_ = 0;
  // With no window the figures come from all_, so the window sums stay empty.
  if (window_ <= 0 || fixes_.empty()) return;
  const double latest = fixes_.back().time;
  while (windowBegin_ < fixes_.size() && fixes_[windowBegin_].time <= latest - window_)
    ++windowBegin_;
  for (size_t i = windowBegin_; i < fixes_.size(); ++i) {
    inWindow_[0].Add(fixes_[i].north);
    inWindow_[1].Add(fixes_[i].east);
    inWindow_[2].Add(fixes_[i].up);
  }
}

// Time to first fix, the start state, the last time and the window length survive a reset; the
// next fix becomes the new reference point.
void FixStatistics::Reset() {
  epochs_ = 0;
  std::fill(std::begin(counts_), std::end(counts_), 0);
  hadFix_ = false;
  inOutage_ = false;
  longestOutage_ = 0;
  haveReference_ = false;
  fixes_.clear();
  windowBegin_ = 0;
  for (RunningMoments& m : all_) m = RunningMoments();
  for (RunningMoments& m : inWindow_) m = RunningMoments();
  horizontal_ = RunningMoments();
  vertical_ = RunningMoments();
  horizontalMax_ = 0;
  verticalMax_ = 0;
  recent_.clear();
}

PrecisionFigures FixStatistics::Precision() const {
  // The window sums are used whenever a window is set. If no fix falls inside it, the figures stay
  // empty even when all_ has fixes.
  const RunningMoments* m = window_ > 0 ? inWindow_ : all_;
  PrecisionFigures out;
  out.fixes = m[0].count();
  if (!out.fixes) return out;
  // Back from the local frame: the transpose of the rotation, with up turned to down.
  const double ned[3] = {m[0].Mean(), m[1].Mean(), -m[2].Mean()};
  double ecef[3];
  for (int j = 0; j < 3; ++j)
    ecef[j] = reference_[j] + rotation_[0][j] * ned[0] + rotation_[1][j] * ned[1] +
              rotation_[2][j] * ned[2];
  // The mean offset, converted back to ECEF, is the mean position, reported as latitude and
  // longitude in degrees and height in metres.
  const GeodeticPosition at = EcefToGeodetic(ecef[0], ecef[1], ecef[2]);
  out.latitude = at.latitude * kDegreesPerRadian;
  out.longitude = at.longitude * kDegreesPerRadian;
  out.height = at.height;
  out.north = m[0].StdDev();
  out.east = m[1].StdDev();
  out.up = m[2].StdDev();
  return out;
}

void FixStatistics::AddTruthPair(const NavigationSection& measured,
                                 const NavigationSection& truth) {
  const NorthEastUp e = OffsetFromTruth(measured, truth);
  const double h = std::hypot(e.north, e.east);
  const double v = std::fabs(e.up);
  horizontal_.Add(h);
  vertical_.Add(v);
  horizontalMax_ = std::max(horizontalMax_, h);
  verticalMax_ = std::max(verticalMax_, v);
  recent_.push_back(e);
  // Only the latest kRecentPairs errors are kept, for the percentiles and the scatter plot; the
  // running sums cover every pair since reset.
  if (recent_.size() > kRecentPairs) recent_.pop_front();
}

AccuracyFigures FixStatistics::Accuracy() const {
  AccuracyFigures out;
  out.pairs = horizontal_.count();
  if (!out.pairs) return out;
  out.horizontalMean = horizontal_.Mean();
  out.horizontalRms = horizontal_.Rms();
  out.verticalMean = vertical_.Mean();
  out.verticalRms = vertical_.Rms();
  // Example: horizontal errors of 3 and 4 m give an RMS of sqrt(12.5), about 3.54 m, and a 2DRMS
  // of about 7.07 m.
  out.twoDrms = 2 * out.horizontalRms;
  out.horizontalMax = horizontalMax_;
  out.verticalMax = verticalMax_;
  std::vector<double> h, v;
  h.reserve(recent_.size());
  v.reserve(recent_.size());
  for (const NorthEastUp& e : recent_) {
    h.push_back(std::hypot(e.north, e.east));
    v.push_back(std::fabs(e.up));
  }
  // Percentiles come from the recent errors only, while means, RMS and maxima cover all pairs
  // since reset.
  out.cep50 = Percentile(h, 0.5);
  out.cep95 = Percentile(h, 0.95);
  out.r95 = Percentile(std::move(v), 0.95);
  return out;
}
