// Fix statistics: time to first fix, fix counts and outages, precision over a chosen
// window and, with truth pairing on, accuracy with a scatter plot of the north and
// east errors and their CEP50 and CEP95 circles. Painted by the view itself from
// figures kept up on every record: records may come tens of thousands a second, the
// picture only a few dozen times.
#pragma once

#include <QFont>
#include <QString>

#include "document/fix_statistics.h"
#include "document/fix_summary.h"
#include "views/feed_view.h"
#include "views/paint_throttle.h"

class QComboBox;
class QPushButton;

class CStatisticsView : public CFeedView {
 public:
  static constexpr const char* kTitle = "Statistics";

  CStatisticsView(ProgramCore& core, QWidget* parent = nullptr);

  void OnInitialUpdate() override;
  void OnUpdate(int hint, const MessageRecord* record) override;
  QSize DefaultFrameSize() const override { return QSize(640, 520); }

  const FixStatistics& statistics() const { return statistics_; }
  // The figures as painted, one row each.
  std::vector<SummaryLine> Lines() const;
  // Where row `row` of the figures is painted.
  QRect RowRect(int row) const;
  // The definition of the figure under `at`, empty elsewhere.
  QString ToolTipAt(const QPoint& at) const;
  // The scatter plot's square, empty when the view is too small for one.
  QRect PlotRect() const;
  // Metres from the plot's centre to its edge.
  double PlotRange() const;
  QPointF PlotPoint(double north, double east) const;
  // The figures font: asked for by family so that it does not depend on the desktop.
  static QFont FiguresFont();

  QComboBox* windowBox() const { return window_; }
  QPushButton* resetButton() const { return reset_; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ChooseWindow(int item);
  void Reset();
  void Changed();
  void PaintPlot(QPainter& p, const AccuracyFigures& accuracy) const;
  int ValueColumn() const;
  static double RangeFor(const AccuracyFigures& accuracy);
  QPointF Mapped(double north, double east, double range) const;
  int FiguresTop() const;

  FixStatistics statistics_;
  NavigationSection truth_{};
  bool haveTruth_ = false;
  bool truthOn_ = false;
  QWidget* bar_ = nullptr;
  QComboBox* window_ = nullptr;
  QPushButton* reset_ = nullptr;
  PaintThrottle throttle_{this};
};
