// The document templates: one per view index, each with its frame title and a
// factory. Views register themselves from their own source files, so the program
// offers exactly the views it was built with.
#pragma once

#include <QString>
#include <functional>

class CFeedView;
class ProgramCore;
class QWidget;

enum ViewIndex {
  kSignalView = 0,
  kTrackingView = 1,
  kMapView = 2,
  kNavigationView = 3,
  kDevelopmentView = 4,
  kResponseView = 5,
  kErrorView = 6,
  kDgpsStatusView = 7,
  kStatisticsView = 8,
  kSignalHistoryView = 9,
  kViewCount = 10,
};

struct ViewTemplate {
  QString title;
  std::function<CFeedView*(ProgramCore& core, QWidget* parent)> create;
};

// Returns true so that a view file can register with a static initialiser.
bool RegisterViewTemplate(int index, ViewTemplate view);
// Null when no view is registered at that index.
const ViewTemplate* FindViewTemplate(int index);
