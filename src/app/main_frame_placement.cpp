// The main window's placement in the "Main" settings, under the keys of the Windows
// placement record: normal rectangle and show state.
#include <QRect>

#include "app/main_frame.h"
#include "platform/profile.h"

namespace {
constexpr int kPlacementLength = 44;  // size of the Windows record, kept for old profiles
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;
}  // namespace

int CMainFrame::RestorePlacement() {
  placementRestored_ = true;
  if (profile_.GetInt("Main", "WplLength", 0) == 0) return 0;
  int show = profile_.GetInt("Main", "WplShowCmd", kShowNormal);
  // Coming back maximised would hide the size the user chose; normal instead.
  if (show == kShowMaximized) show = kShowNormal;
  const int left = profile_.GetInt("Main", "WplNormalL", 0);
  const int top = profile_.GetInt("Main", "WplNormalT", 0);
  const int right = profile_.GetInt("Main", "WplNormalR", 0);
  const int bottom = profile_.GetInt("Main", "WplNormalB", 0);
  if (right > left && bottom > top) setGeometry(QRect(left, top, right - left, bottom - top));
  return show == kShowMinimized || show == 6 || show == 7 ? kShowMinimized : kShowNormal;
}

void CMainFrame::SavePlacement() {
  if (placementSaved_) return;
  placementSaved_ = true;
  const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
  int show = kShowNormal;
  if (isMaximized()) show = kShowMaximized;
  if (isMinimized()) show = kShowMinimized;
  const struct {
    const char* key;
    int value;
  } keys[] = {{"WplLength", kPlacementLength},
              {"WplShowCmd", show},
              {"WplFlags", 0},
              {"WplMinX", -1},
              {"WplMinY", -1},
              {"WplMaxX", -1},
              {"WplMaxY", -1},
              {"WplNormalL", normal.left()},
              {"WplNormalT", normal.top()},
              {"WplNormalR", normal.left() + normal.width()},
              {"WplNormalB", normal.top() + normal.height()}};
  // Written as decimal text, as the placement always was.
  for (const auto& entry : keys) profile_.WriteText("Main", entry.key, std::to_string(entry.value));
}
