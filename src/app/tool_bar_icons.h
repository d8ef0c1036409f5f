// The tool bar's image strip, drawn here rather than loaded. Images 5 and 10 are the
// closed and open data source, 6 and 9 the two phases of the blinking pause button.
#pragma once

#include <QIcon>

constexpr int kToolBarImageCount = 13;

QIcon DrawToolBarImage(int index);
QIcon ProgramIcon();
