// The placement store: a window's normal rectangle and show state in one settings
// section, under the keys of the Windows placement record ("WplLength", "WplShowCmd",
// ..., "WplNormalB"). The main window uses "Main", each view its own section.
#pragma once

#include <QRect>
#include <optional>
#include <string>

class Profile;

struct WindowPlacement {
  static constexpr int kShowNormal = 1;
  static constexpr int kShowMinimized = 2;
  static constexpr int kShowMaximized = 3;

  int show = kShowNormal;  // 1 normal, 2 minimised, 3 maximised
  QRect normal;            // empty when none was stored
};

// Nothing when the section holds no placement ("WplLength" 0 or missing).
std::optional<WindowPlacement> LoadWindowPlacement(const Profile& profile,
                                                   const std::string& section);
// Each key written as decimal text, as the placement always was.
void SaveWindowPlacement(Profile& profile, const std::string& section,
                         const WindowPlacement& placement);
