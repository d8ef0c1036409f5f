// A vector map read from a map file, with the last eight measured fixes as a trail from
// blue (oldest) to red (newest), truth fixes as small red circles, and a status bar of
// the latest solution with "Clear" and "Center" buttons.
#pragma once

#include <QImage>
#include <QPoint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "protocol/message_record.h"
#include "views/feed_view.h"
#include "views/map_file.h"
#include "views/map_view_status_widget.h"

class QDialog;
class QPainter;
class MapViewport;
class PaintThrottle;

class CMapView : public CFeedView {
 public:
  static constexpr const char* kTitle = "Map View";
  static constexpr const char* kPlacementKey = "MapView";
  static constexpr int kTrailLength = 8;

  CMapView(ProgramCore& core, QWidget* parent = nullptr);
  ~CMapView() override;

  void OnInitialUpdate() override;
  void OnUpdate(int hint, const MessageRecord* record) override;
  QSize DefaultFrameSize() const override;

  // Runs the preferences dialog; tests replace it.
  std::function<int(QDialog&)> execDialog;
  void OpenPreferences();
  void Clear();
  // Scrolls the latest measured fix, or the map's origin before any, to the middle.
  void CenterOnLastFix();

  bool loaded() const { return loaded_ != 0; }
  double scale() const { return scale_; }
  int centerFixed() const { return centerFixed_; }
  const std::string& fileName() const { return fileName_; }
  const MapCanvasGeometry& canvas() const { return map_.canvas; }
  const QImage& workingCanvas() const { return working_; }
  int trailCount() const { return count_; }
  QPoint TrailPoint(int index) const { return trail_[index]; }
  int lastWritten() const { return last_; }
  // The area that shows the canvas, below the status bar.
  QWidget* canvasWidget() const;
  // The canvas pixel at the window's top-left corner.
  QPoint scrollPosition() const;
  // Draws the window's part of the canvas (centred on the latest fix when asked to).
  void DrawCanvas(QPainter& p, const QSize& client, const QPoint& scroll) const;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool LoadMap();
  void Render();
  void RectangleOutline(QPainter& p, int x, int y, int a, int b) const;
  void Plot(const NavigationSection& n, int type);
  void ShowTime(const NavigationSection& n);
  void ShowStatus(const NavigationSection& n);
  void SetField(int field, const char* text);
  void SetField(int field, const char* format, double value);
  void StoreSettings(double scale, int centerFixed, const QString& fileName);
  void ReadSettings();

  double scale_ = 0.5;
  double pixelsPerMetre_ = 2.0;
  int centerFixed_ = 0;
  std::string fileName_ = "ring30.smp";
  int loaded_ = 0;
  MapFile map_;
  bool hollowBrush_ = false;
  QImage pristine_;
  QImage working_;
  QPoint trail_[kTrailLength];
  int next_ = 0, last_ = 0, oldest_ = 0, count_ = 0;
  MapStatusWidget* statusBar_ = nullptr;
  // The texts the fields show, UTF-8.
  std::string shown_[MapStatusWidget::kFields];
  bool measuredShown_ = false;
  // Mode1, the Mode2 flags and the software generation the mode text was made from.
  std::tuple<int, int, int> modeShown_{-1, -1, -1};
  MapViewport* viewport_ = nullptr;
  // Fixes arrive far faster than the eye follows the trail and the status texts.
  std::unique_ptr<PaintThrottle> canvasThrottle_;
  std::unique_ptr<PaintThrottle> statusThrottle_;
  int placementRestore_ = 1;
};
