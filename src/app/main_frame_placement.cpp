// The main window's placement in the "Main" settings, under the keys of the Windows
// placement record: normal rectangle and show state.
#include "app/main_frame_placement.h"

#include "app/main_frame.h"
#include "platform/profile.h"

namespace {
constexpr int kPlacementLength = 44;  // size of the Windows record, kept for old profiles
}  // namespace

std::optional<WindowPlacement> LoadWindowPlacement(const Profile& profile,
                                                   const std::string& section) {
  if (profile.GetInt(section, "WplLength", 0) == 0) return std::nullopt;
  WindowPlacement placement;
  // A missing show state reads as normal, and any value other than the minimised states and
  // kShowMaximized also leaves show at normal; for example, 1 and 9 both give kShowNormal.
  const int show = profile.GetInt(section, "WplShowCmd", WindowPlacement::kShowNormal);
  // Windows' minimised show states (2, 6, 7) all come back minimised.
  if (show == 2 || show == 6 || show == 7) {
    placement.show = WindowPlacement::kShowMinimized;
  } else if (show == WindowPlacement::kShowMaximized) {
    placement.show = WindowPlacement::kShowMaximized;
  }
  const int left = profile.GetInt(section, "WplNormalL", 0);
  const int top = profile.GetInt(section, "WplNormalT", 0);
  const int right = profile.GetInt(section, "WplNormalR", 0);
  const int bottom = profile.GetInt(section, "WplNormalB", 0);
  // Edges are stored with right and bottom just past the last pixel, so L 100 and R 900 give a
  // width of 800. A missing or reversed pair leaves normal empty, and RestorePlacement skips an
  // empty rectangle.
  if (right > left && bottom > top) placement.normal = QRect(left, top, right - left, bottom - top);
  return placement;
}

void SaveWindowPlacement(Profile& profile, const std::string& section,
                         const WindowPlacement& placement) {
  const QRect& normal = placement.normal;
  // Minimum and maximum positions are written as -1 and the flags as 0. Right and bottom are
  // written as left plus width and top plus height, not QRect's right() and bottom(), which are
  // one less, so LoadWindowPlacement reads back the same rectangle.
  const struct {
    const char* key;
    int value;
  } keys[] = {{"WplLength", kPlacementLength},
              {"WplShowCmd", placement.show},
              {"WplFlags", 0},
              {"WplMinX", -1},
              {"WplMinY", -1},
              {"WplMaxX", -1},
              {"WplMaxY", -1},
              {"WplNormalL", normal.left()},
              {"WplNormalT", normal.top()},
              {"WplNormalR", normal.left() + normal.width()},
              {"WplNormalB", normal.top() + normal.height()}};
  for (const auto& entry : keys) profile.WriteText(section, entry.key, std::to_string(entry.value));
}

// Returns 0 when nothing is stored, otherwise kShowNormal or kShowMinimized for the caller to show
// the window with; any stored rectangle is applied first.
int CMainFrame::RestorePlacement() {
  placementRestored_ = true;
  const std::optional<WindowPlacement> stored = LoadWindowPlacement(profile_, "Main");
  if (!stored) return 0;
  if (stored->normal.isValid()) setGeometry(stored->normal);
  // Coming back maximised would hide the size the user chose; normal instead.
  return stored->show == WindowPlacement::kShowMinimized ? WindowPlacement::kShowMinimized
                                                         : WindowPlacement::kShowNormal;
}

// Writes at most once per frame; later calls return at once.
void CMainFrame::SavePlacement() {
  if (placementSaved_) return;
  placementSaved_ = true;
  WindowPlacement placement;
  // normalGeometry keeps the restored rectangle while the window is maximised, so that is the
  // rectangle stored; geometry is used when it is not valid.
  placement.normal = normalGeometry().isValid() ? normalGeometry() : geometry();
  if (isMaximized()) placement.show = WindowPlacement::kShowMaximized;
  // Checked after maximised, so a window that is both is saved as minimised.
  if (isMinimized()) placement.show = WindowPlacement::kShowMinimized;
  SaveWindowPlacement(profile_, "Main", placement);
}
