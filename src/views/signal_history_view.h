// C/N0 of every satellite over the last minutes (1 to 60, 10 at first): one coloured
// line per satellite, drawn thicker while the satellite is used in the fix, with a
// legend; exports the picture as PNG and the samples as CSV. Samples are taken on
// every record and the plot is painted on a throttle, so it keeps up with replays of
// tens of thousands of records a second.
#pragma once

#include <QColor>
#include <QFont>
#include <functional>

#include "views/feed_view.h"
#include "views/paint_throttle.h"
#include "views/signal_history.h"

class QPushButton;
class QSpinBox;

class CSignalHistoryView : public CFeedView {
 public:
  static constexpr const char* kTitle = "Signal History";
  static constexpr int kTopCNo = 60;  // dB-Hz at the top of the plot

  CSignalHistoryView(ProgramCore& core, QWidget* parent = nullptr);

  void OnInitialUpdate() override;
  void OnUpdate(int hint, const MessageRecord* record) override;
  QSize DefaultFrameSize() const override { return QSize(640, 400); }

  const SignalHistory& history() const { return history_; }
  QSpinBox* minutesBox() const { return minutes_; }

  // The plot's axes box, the legend's top left and the height of a legend row.
  QRect PlotRect() const;
  QPoint LegendTopLeft() const;
  int LegendRowHeight() const;
  // The legend runs down in columns as tall as the plot, as many as its satellites need
  // while the plot keeps half the width. Slots are filled in the satellites' order; when
  // they are too few, the last one tells how many satellites are not listed.
  int LegendSlots() const;
  QRect LegendSlotRect(int slot) const;  // swatch and label
  QString LegendLabel(int slot) const;
  // Where a sample at receiver time `time` with `cno` dB-Hz is drawn.
  QPointF PlotPoint(double time, double cno) const;
  static QColor SatelliteColour(int satellite);
  static QFont PlotFont();

  // The plot and its legend as a picture of the view's size without the tool row.
  QImage PlotImage() const;
  // Write the picture or the samples; on failure a message names the file and the
  // reason, and whatever was at `path` before is left as it was.
  bool SavePng(const QString& path);
  bool SaveCsv(const QString& path);
  // Asks for a file name to save to; tests replace it.
  std::function<QString(const QString& caption, const QString& filter)> askSaveName;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Paint(QPainter& p) const;
  void Changed();
  void Export(bool png);
  int Top() const;
  int LegendRows() const;
  int LegendColumns() const;
  int LegendColumnWidth() const;
  int LegendWidth() const;
  // Whether the satellite is in the fix of the latest navigation record.
  bool UsedNow(const SignalHistory::Samples& samples) const;
  // PlotPoint within a plot box worked out once a picture, not once a sample.
  QPointF Mapped(const QRectF& plot, double time, double cno) const;

  SignalHistory history_;
  QWidget* bar_ = nullptr;
  QSpinBox* minutes_ = nullptr;
  QPushButton* savePng_ = nullptr;
  QPushButton* saveCsv_ = nullptr;
  PaintThrottle throttle_{this};
};
