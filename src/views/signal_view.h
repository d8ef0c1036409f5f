// Twelve horizontal strips, one per receiver channel: satellite, state, azimuth,
// elevation and average C/No as text, and a graph of the last five seconds of the
// channel's ten-per-second signal samples, coloured by the satellite's use in the fix.
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "protocol/message_record.h"
#include "views/feed_view.h"
#include "views/paint_throttle.h"

class QLabel;
class SignalTextStamps;

class CSignalView : public CFeedView {
 public:
  static constexpr const char* kTitle = "12-Channel Signal Level View";
  static constexpr const char* kPlacementKey = "SignalView";
  static constexpr int kMinTrackWidth = 210;
  static constexpr int kStrips = 12;
  static constexpr int kTextColumns = 5;
  static constexpr int kGraphLeft = 210;

  CSignalView(ProgramCore& core, QWidget* parent = nullptr);
  ~CSignalView() override;

  void OnInitialUpdate() override;
  void OnUpdate(int hint, const MessageRecord* record) override;
  QSize DefaultFrameSize() const override { return QSize(560, 400); }

  // Opens the Preferences dialog; the shell connects it.
  std::function<void()> openPreferences;

  // 1 power, 2 C/No.
  int valueMode() const { return valueMode_; }
  // The text last drawn in a strip's column, for checks; empty before the first.
  QString ColumnText(int strip, int column) const;
  // Layout figures of a strip, for checks.
  int StripTop(int strip) const;
  int StripHeight(int strip) const;
  int StripStep(int strip) const;
  int GraphWidth(int strip) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Strip;

  void Layout();
  void LayoutStrip(Strip& strip, int index, int top, int right, int bottom);
  void PlaceHeaderLabels(const Strip& strip);
  void DrawChannel(int index, const QColor& colour, const TrackerChannel& slot);
  void BlankChannel(int index);
  // Draws the texts of a strip's row anew; returns the area changed.
  SignalTextStamps& Stamps();
  // Where a strip's texts go.
  QRect TextBand(const Strip& s);
  bool RowsOverlap();
  // Draws the texts that changed since the last paint.
  void DrawPendingTexts();
  void DrawAllRowTexts();
  void DrawRowTexts(Strip& s);
  void ScrollGraph(Strip& s);
  // Where a strip's graph shows below its top grid line, in view coordinates: the
  // window takes these rows from the strip's bitmap, the rest from the screen image.
  static QRect GraphArea(const Strip& strip);
  void OnTracker(const TrackerSection& tracker);
  void OnNavigation(const NavigationSection& navigation);
  void ReadGraphStyle();

  std::unique_ptr<Strip[]> strips_;
  QLabel* labels_[12] = {};
  // What the window shows; updates draw into it and repaint only what changed.
  QImage screen_;
  std::unique_ptr<SignalTextStamps> stamps_;
  // One row of white, copied over the newest cell of a graph at each update.
  std::vector<QRgb> whiteRow_;
  // Every record scrolls the graphs; the window is repainted a few dozen times a second.
  PaintThrottle throttle_{this};
  TrackerSection tracker_{};
  NavigationSection navigation_{};
  int valueMode_ = 0;
  int trackerPending_ = 0;
  int placementRestore_ = 1;
};
