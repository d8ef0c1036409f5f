// The navigation fixes of a session, kept for exporting the track.
#pragma once

#include <vector>

#include "protocol/message_record.h"
#include "protocol/navigation_fix.h"

struct TrackPoint {
  NavigationFix fix;
  int generation;  // receiver software generation the mode bits were read with
};

class TrackRecorder {
 public:
  // Keeps a measured navigation message (id 2) that reports a fix; messages without a
  // fix or without a position (all-zero ECEF) would put false points on a map.
  void Take(const MessageRecord& record, int generation);
  void Clear() { points_.clear(); }
  const std::vector<TrackPoint>& Points() const { return points_; }

 private:
  std::vector<TrackPoint> points_;
};
