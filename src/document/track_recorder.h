// The navigation fixes of a session, kept for exporting the track. A session can run
// for days or replay a capture of millions of fixes: beyond the last few thousand, the
// fixes wait in a temporary file of their own, so memory stays flat and none is lost.
#pragma once

#include <cstdio>
#include <vector>

#include "protocol/message_record.h"
#include "protocol/navigation_fix.h"

struct TrackPoint {
  NavigationFix fix;
  int generation;  // receiver software generation the mode bits were read with
};

class TrackRecorder {
 public:
  // Fixes held in memory before they are moved to the temporary file.
  static constexpr size_t kKeptInMemory = 4096;

  TrackRecorder() = default;
  ~TrackRecorder();
  TrackRecorder(const TrackRecorder&) = delete;
  TrackRecorder& operator=(const TrackRecorder&) = delete;

  // Keeps a measured navigation message (id 2) that reports a fix; messages without a
  // fix or without a position (all-zero ECEF) would put false points on a map.
  void Take(const MessageRecord& record, int generation);
  void Clear();
  // Every fix kept, oldest first.
  std::vector<TrackPoint> Points() const;
  size_t Count() const { return spilled_ + recent_.size(); }
  // Fixes in memory now; the rest are in the temporary file.
  size_t InMemory() const { return recent_.size(); }

 private:
  // Moves the fixes in memory to the temporary file. Where no file can be made or
  // written, the fixes stay in memory: more memory rather than a lost fix.
  void Spill();

  std::vector<TrackPoint> recent_;
  std::FILE* spill_ = nullptr;
  size_t spilled_ = 0;
  bool spillFailed_ = false;
};
