#include "document/track_recorder.h"

void TrackRecorder::Take(const MessageRecord& record, int generation) {
  if (record.type != 2) return;
  const NavigationSection& s = record.navigation;
  if (s.x == 0 && s.y == 0 && s.z == 0) return;
  if (NavigationFixKind(s.Mode1, generation) == FixKind::kNone) return;
  points_.push_back({NavigationFixFrom(s, generation), generation});
}
