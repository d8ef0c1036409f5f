#include "document/track_recorder.h"

#include <unistd.h>

#include <type_traits>

static_assert(std::is_trivially_copyable<TrackPoint>::value, "fixes are stored as bytes");

TrackRecorder::~TrackRecorder() {
  if (spill_) std::fclose(spill_);
}

void TrackRecorder::Take(const MessageRecord& record, int generation) {
  if (record.type != 2) return;
  const NavigationSection& s = record.navigation;
  if (s.x == 0 && s.y == 0 && s.z == 0) return;
  if (NavigationFixKind(s.Mode1, generation) == FixKind::kNone) return;
  recent_.push_back({NavigationFixFrom(s, generation), generation});
  if (recent_.size() >= kKeptInMemory && !spillFailed_) Spill();
}

void TrackRecorder::Clear() {
  recent_.clear();
  if (spill_) std::fclose(spill_);
  spill_ = nullptr;
  spilled_ = 0;
  spillFailed_ = false;
}

void TrackRecorder::Spill() {
  if (!spill_) spill_ = std::tmpfile();  // gone from the folder already; closing frees it
  if (!spill_) {
    spillFailed_ = true;
    return;
  }
  const size_t written = std::fwrite(recent_.data(), sizeof(TrackPoint), recent_.size(), spill_);
  if (written != recent_.size() || std::fflush(spill_) != 0) {
    // Only the fixes counted in `spilled_` are ever read back, so whatever part of these
    // reached the file is ignored; they stay in memory, and so do all later ones.
    spillFailed_ = true;
    return;
  }
  spilled_ += written;
  recent_.clear();
}

std::vector<TrackPoint> TrackRecorder::Points() const {
  std::vector<TrackPoint> points(spilled_);
  size_t done = 0;
  if (spill_) {
    char* at = reinterpret_cast<char*>(points.data());
    const size_t bytes = spilled_ * sizeof(TrackPoint);
    while (done < bytes) {
      const ssize_t n = pread(fileno(spill_), at + done, bytes - done, static_cast<off_t>(done));
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
  }
  points.resize(done / sizeof(TrackPoint));
  points.insert(points.end(), recent_.begin(), recent_.end());
  return points;
}
