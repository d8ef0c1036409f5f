// The sky plot: every tracked satellite as a small symbol at its azimuth and elevation
// inside two green circles, a red arrow for the direction and speed of travel, a green
// "N" for north, drawn north up or heading up.
#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <functional>
#include <map>
#include <vector>

#include "protocol/message_record.h"
#include "views/feed_view.h"
#include "views/paint_throttle.h"

class QDialog;
class QPainter;

class CRadarView : public CFeedView {
 public:
  static constexpr const char* kTitle = "Tracking View";
  static constexpr const char* kPlacementKey = "RadarView";

  CRadarView(ProgramCore& core, QWidget* parent = nullptr);

  void OnInitialUpdate() override;
  void OnUpdate(int hint, const MessageRecord* record) override;
  QSize DefaultFrameSize() const override { return QSize(360, 380); }

  // Runs the configuration dialog; tests replace it.
  std::function<int(QDialog&)> execDialog;
  void OpenConfiguration();

  int orientation() const { return orientation_; }
  double outerRadiusVelocity() const { return outerRadiusVelocity_; }
  int outerRadiusPosition() const { return outerRadiusPosition_; }
  QPoint centre() const { return centre_; }
  int radius() const { return radius_; }
  // A point at a length in pixels and an angle clockwise from straight up, turned by
  // the plot rotation of the last plot.
  QPoint Polar(double length, double angle) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void BuildBackground();
  void Plot(const NavigationSection& navigation);
  // Draws the plot that waits for a paint, if one does.
  void FlushPlot();
  void DrawPositionMarker(QPainter& p, const NavigationSection& measured);
  // Notes where a line from a to b was drawn, for erasing it at the next plot.
  void CoverLine(QPoint a, QPoint b);
  void DrawNorth(QPainter& p);
  void MakeNorth();
  void DrawSatellite(QPainter& p, int x, int y, const QColor& colour, int satellite);
  static void DrawSymbol(QPainter& p, int x, int y, const QColor& colour, const QString& label);
  void ReadSettings();

  int orientation_ = 0;
  double outerRadiusVelocity_ = 4.0;
  int outerRadiusPosition_ = 20;
  int trueData_ = 0;
  int side_ = 0;
  QPoint centre_;
  int radius_ = 0;
  double rotation_ = 0;
  // The black square with the two circles.
  QImage background_;
  // What the window shows.
  QImage screen_;
  // Where the last plot drew; the next one restores only these parts of the background.
  std::vector<QRect> drawn_;
  // Satellite symbols drawn once per number and colour on a transparent sprite.
  std::map<uint32_t, QImage> symbols_;
  // The "N" on its black box in the view's font, drawn once; null when the letter
  // reaches outside the box and has to be drawn each time.
  QImage northStamp_;
  QFont northFont_;
  QSize northBox_;
  int northAscent_ = 0;
  PaintThrottle throttle_{this};
  TrackerSection tracker_{};
  NavigationSection trueNavigation_{};
  int trackerPending_ = 0;
  // The plot to draw at the next paint and what it is drawn from.
  bool plotPending_ = false;
  NavigationSection plotNavigation_{};
  TrackerSection plotTracker_{};
  NavigationSection plotTruth_{};
  int placementRestore_ = 1;
};
