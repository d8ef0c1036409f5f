/*
 * Paints a table of fix statistics and, when there is room, a square scatter plot of north and
 * east errors against truth, both below a bar holding a window chooser and a reset button.
 * OnUpdate feeds each measured record into statistics_ and pairs it with the truth record that
 * came just before it, while ChooseWindow and Reset change statistics_ from the bar. Every change
 * goes through Changed, which touches the paint throttle and asks for a repaint. Positions are
 * worked out when needed rather than stored: FiguresTop from the bar, RowRect from the font,
 * ValueColumn from the widest name and PlotRect from the first row's right edge, so painting and
 * tooltips use the same places.
 */
#include "views/statistics_view.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "document/data_source_settings.h"
#include "feeds/program_core.h"
#include "platform/profile.h"
#include "views/named_font.h"
#include "views/signal_view_colours.h"
#include "views/view_registry.h"

namespace {

// Registers the factory under kStatisticsView during static initialisation; the factory makes a
// CStatisticsView with the given core and parent.
const bool registered = RegisterViewTemplate(
    kStatisticsView,
    {CStatisticsView::kTitle, [](ProgramCore& core, QWidget* parent) -> CFeedView* {
       return new CStatisticsView(core, parent);
     }});

// Profile section under which the chosen window is stored, in minutes.
constexpr const char* kSection = "StatisticsView";
constexpr int kMargin = 8;
constexpr int kColumnGap = 12;
// Smallest side in pixels the plot square may have; below it PlotRect returns an empty rectangle
// and no plot is painted.
constexpr int kMinimumPlot = 80;
// Window choices in minutes, 0 for all fixes.
constexpr int kWindowMinutes[] = {0, 1, 10, 60};

// 1, 2 or 5 times a power of ten, at least `metres`.
double RoundedUp(double metres) {
  // Example: 3.7 gives decade 1 and the first step reaching it is 5, so 5; 12.5 gives decade 10,
  // where 10 falls short and 20 is returned; an exact power such as 100 returns itself.
  const double decade = std::pow(10.0, std::floor(std::log10(metres)));
  for (double step : {1.0, 2.0, 5.0, 10.0})
    if (step * decade >= metres) return step * decade;
  return 10 * decade;
}

}  // namespace

QFont CStatisticsView::FiguresFont() {
  return NamedPixelFont(QStringLiteral("Liberation Sans"), 12, QFont::Normal);
}

CStatisticsView::CStatisticsView(ProgramCore& core, QWidget* parent) : CFeedView(core, parent) {
  (void)registered;
  // The paint event fills the whole widget itself, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  bar_ = new QWidget(this);
  auto* layout = new QHBoxLayout(bar_);
  layout->setContentsMargins(kMargin, 4, kMargin, 4);
  layout->addWidget(new QLabel(QStringLiteral("Window:"), bar_));
  window_ = new QComboBox(bar_);
  window_->setObjectName(QStringLiteral("window"));
  window_->addItems({QStringLiteral("All fixes"), QStringLiteral("Last 1 min"),
                     QStringLiteral("Last 10 min"), QStringLiteral("Last 60 min")});
  window_->setToolTip(
      QStringLiteral("The fixes the mean position and standard deviations are taken over"));
  layout->addWidget(window_);
  reset_ = new QPushButton(QStringLiteral("Reset"), bar_);
  reset_->setObjectName(QStringLiteral("reset"));
  reset_->setToolTip(QStringLiteral(
      "Clears the counts, precision and accuracy figures; the times to first fix stay"));
  layout->addWidget(reset_);
  layout->addStretch(1);

  // A stored value missing from kWindowMinutes matches no item and leaves the combo on its first
  // item, "All fixes".
  const int stored = core_.context.profile.GetInt(kSection, "Window", 0);
  for (int i = 0; i < 4; ++i)
    if (kWindowMinutes[i] == stored) window_->setCurrentIndex(i);
  // The window is passed in seconds: 10 minutes becomes 600, and 0 still means all fixes.
  statistics_.SetWindow(60.0 * kWindowMinutes[window_->currentIndex()]);
  // Connected only after the stored choice is restored, so restoring it does not run ChooseWindow
  // and write the profile back.
  QObject::connect(window_, &QComboBox::currentIndexChanged, this,
                   [this](int item) { ChooseWindow(item); });
  QObject::connect(reset_, &QPushButton::clicked, this, [this] { Reset(); });

  DataSourceSettings settings;
  settings.LoadDataSources(core_.context.profile, false);
  // Truth pairing counts as on only when DataSource is 1 and UseTrue is set; the same test is
  // repeated whenever a source opens.
  truthOn_ = settings.DataSource == 1 && settings.UseTrue;
}

void CStatisticsView::OnInitialUpdate() {
  setWindowTitle(kTitle);
  if (parentWidget()) parentWidget()->setWindowTitle(kTitle);
}

void CStatisticsView::OnUpdate(int hint, const MessageRecord* record) {
  switch (hint) {
    // A new source clears every figure, drops any waiting truth record and reads the truth setting
    // again.
    case kHintSourceOpening: {
      statistics_.Reset();
      statistics_.MarkStart();
      haveTruth_ = false;
      DataSourceSettings settings;
      settings.LoadDataSources(core_.context.profile, false);
      truthOn_ = settings.DataSource == 1 && settings.UseTrue;
      Changed();
      return;
    }
    // MarkStart is called without Reset here, so the counts gathered so far remain.
    case kHintReceiverStarting:
      statistics_.MarkStart();
      Changed();
      return;
    case kHintNewRecord:
      break;
    default:
      return;
  }
  if (!record) return;
  if (record->type == 1) {
    // The truth record comes just before the measured record it belongs to.
    truth_ = record->navigation;
    // A type 1 record whose navigation id is not 1 leaves haveTruth_ false and so is never paired.
    haveTruth_ = truth_.id == 1;
    return;
  }
  if (record->type != 2) return;
  const NavigationSection& n = record->navigation;
  // Every type 2 record is counted, whether or not truth came before it.
  statistics_.AddEpoch(n);
  if (haveTruth_ && ClassifyFix(n.Mode1) != FixClass::kNoFix) statistics_.AddTruthPair(n, truth_);
  // Cleared after every measured record, so one truth record pairs with at most the next measured
  // one.
  haveTruth_ = false;
  Changed();
}

void CStatisticsView::Changed() {
  throttle_.Touch();
  update();
}

void CStatisticsView::ChooseWindow(int item) {
  // QComboBox reports -1 when it has no current item; that and any index past the four windows are
  // ignored.
  if (item < 0 || item >= 4) return;
  statistics_.SetWindow(60.0 * kWindowMinutes[item]);
  // Saved in minutes, the same unit the constructor reads back.
  core_.context.profile.WriteInt(kSection, "Window", kWindowMinutes[item]);
  Changed();
}

void CStatisticsView::Reset() {
  statistics_.Reset();
  // Also forgets a truth record still waiting, so it cannot pair with the first fix after the
  // reset.
  haveTruth_ = false;
  Changed();
}

std::vector<SummaryLine> CStatisticsView::Lines() const {
  // The flag is true while truth pairing is on or paired errors are still held, so those rows do
  // not vanish while the plot still has points; ValueColumn passes true to measure every name.
  return SummaryLines(statistics_, truthOn_ || !statistics_.RecentErrors().empty());
}

int CStatisticsView::FiguresTop() const {
  // QRect's bottom is inclusive, so +1 is the first row under the bar; kMargin / 2 adds a 4 pixel
  // gap.
  return bar_->geometry().bottom() + 1 + kMargin / 2;
}

QRect CStatisticsView::RowRect(int row) const {
  const QFontMetrics metrics(FiguresFont());
  // Each row is as wide as the value column plus a sample of a long value, so values up to that
  // length fit inside the tooltip area.
  const int width = ValueColumn() + metrics.horizontalAdvance(QStringLiteral("-0000.0000000 °"));
  return QRect(kMargin, FiguresTop() + row * metrics.lineSpacing(), width - kMargin,
               metrics.lineSpacing());
}

int CStatisticsView::ValueColumn() const {
  // The names only: taken from empty statistics, which cost nothing to sum up.
  static const int widest = [] {
    const QFontMetrics metrics(FiguresFont());
    int w = 0;
    for (const SummaryLine& line : SummaryLines(FixStatistics(), true))
      w = std::max(w, metrics.horizontalAdvance(QString::fromStdString(line.name)));
    return w;
  }();
  return kMargin + widest + kColumnGap;
}

QString CStatisticsView::ToolTipAt(const QPoint& at) const {
  // Rows are tested before the plot, so a point on a row gives that row's definition.
  const std::vector<SummaryLine> lines = Lines();
  for (size_t row = 0; row < lines.size(); ++row)
    if (RowRect(static_cast<int>(row)).contains(at))
      return QString::fromStdString(lines[row].definition);
  const QRect plot = PlotRect();
  if (!plot.isEmpty() && plot.contains(at))
    return QStringLiteral(
        "North and east errors of the latest fixes against truth; the green circle is CEP50, "
        "the red one CEP95");
  return QString();
}

QRect CStatisticsView::PlotRect() const {
  // The plot begins two column gaps to the right of the figures' right edge.
  const int left = RowRect(0).right() + 1 + 2 * kColumnGap;
  const int top = FiguresTop();
  // The side is limited by both the room to the right and the room below, keeping the plot square
  // inside the view's margins.
  const int side = std::min(width() - left - kMargin, height() - top - kMargin);
  if (side < kMinimumPlot) return QRect();
  return QRect(left, top, side, side);
}

double CStatisticsView::PlotRange() const {
  return RangeFor(statistics_.Accuracy());
}

double CStatisticsView::RangeFor(const AccuracyFigures& accuracy) {
  // Example: a CEP95 of 10 m gives 12.5, rounded up to 20 m; with a CEP95 of 0 the floor of 1
  // makes the range 1 m.
  return RoundedUp(std::max(1.0, 1.25 * accuracy.cep95));
}

QPointF CStatisticsView::PlotPoint(double north, double east) const {
  return Mapped(north, east, PlotRange());
}

QPointF CStatisticsView::Mapped(double north, double east, double range) const {
  const QRectF plot = PlotRect();
  // Example: a 200 pixel plot with range 20 gives 5 pixels a metre, so 4 m north and 2 m east
  // lands 10 right of and 20 above the centre; screen y grows downward, hence the minus.
  const double scale = plot.width() / 2 / range;
  return QPointF(plot.center().x() + east * scale, plot.center().y() - north * scale);
}

bool CStatisticsView::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QString text = ToolTipAt(help->pos());
    // An empty text hides any tooltip and leaves the event ignored, but returning true still keeps
    // the base class from handling it.
    if (text.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), text, this);
    }
    return true;
  }
  return CFeedView::event(event);
}

void CStatisticsView::resizeEvent(QResizeEvent*) {
  // The bar spans the full width at its preferred height; the figures and plot read its geometry,
  // so they move with it at the next paint.
  bar_->setGeometry(0, 0, width(), bar_->sizeHint().height());
}

void CStatisticsView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Every pixel is painted, as the opaque paint attribute requires.
  p.fillRect(rect(), Qt::white);
  p.setFont(FiguresFont());
  p.setPen(Qt::black);
  const QFontMetrics metrics(FiguresFont());
  const int valueX = ValueColumn();
  const std::vector<SummaryLine> lines = Lines();
  for (size_t row = 0; row < lines.size(); ++row) {
    const QRect at = RowRect(static_cast<int>(row));
    const int baseline = at.top() + metrics.ascent();
    p.drawText(at.left(), baseline, QString::fromStdString(lines[row].name));
    QString value = QString::fromStdString(lines[row].value);
    // A unit follows its value after one space; rows with an empty unit get none.
    if (!lines[row].unit.empty()) value += ' ' + QString::fromStdString(lines[row].unit);
    p.drawText(valueX, baseline, value);
  }
  PaintPlot(p, statistics_.Accuracy());
}

void CStatisticsView::PaintPlot(QPainter& p, const AccuracyFigures& accuracy) const {
  const QRect plot = PlotRect();
  if (plot.isEmpty()) return;
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  // Shrunk by one so that the right and bottom edges of the outline fall inside the plot square.
  p.drawRect(plot.adjusted(0, 0, -1, -1));
  // The percentiles behind the range are worked out once a picture, not once a point.
  const double range = RangeFor(accuracy);
  // Zero error maps to the plot's centre, where the grey axes cross.
  const QPointF centre = Mapped(0, 0, range);
  p.setPen(QColor(190, 190, 190));
  p.drawLine(QPointF(plot.left() + 1, centre.y()), QPointF(plot.right() - 1, centre.y()));
  p.drawLine(QPointF(centre.x(), plot.top() + 1), QPointF(centre.x(), plot.bottom() - 1));

  const QFontMetrics metrics(FiguresFont());
  p.setPen(Qt::black);
  p.drawText(plot.left() + 4, plot.bottom() - 4 - metrics.descent(),
             QString::asprintf("±%g m", range));
  p.drawText(QPointF(centre.x() + 4, plot.top() + 2 + metrics.ascent()), QStringLiteral("N"));
  p.drawText(QPointF(plot.right() - 4 - metrics.horizontalAdvance('E'), centre.y() - 4),
             QStringLiteral("E"));
  if (accuracy.pairs == 0) {
    const QString none = truthOn_ ? QStringLiteral("No fixes paired with truth yet")
                                  : QStringLiteral("Truth pairing is off");
    // The bottom quarter is cut off the rectangle, so the centred message sits above the axes'
    // crossing.
    p.drawText(plot.adjusted(0, 0, 0, -plot.height() / 4), Qt::AlignCenter, none);
    return;
  }

  p.save();
  // Clipped inside the frame, so errors beyond the range and circles larger than the plot are cut
  // off at its edge.
  p.setClipRect(plot.adjusted(1, 1, -1, -1));
  p.setPen(Qt::NoPen);
  p.setBrush(BlueColour());
  for (const NorthEastUp& e : statistics_.RecentErrors()) {
    const QPointF at = Mapped(e.north, e.east, range);
    // Each error is a 2 by 2 square centred on its mapped point.
    p.drawRect(QRectF(at.x() - 1, at.y() - 1, 2, 2));
  }
  p.setBrush(Qt::NoBrush);
  // Dividing by 2.0 keeps the scale in floating point; it equals the scale Mapped uses, so the
  // circles match the points.
  const double scale = plot.width() / 2.0 / range;
  p.setPen(QPen(GreenColour(), 2));
  p.drawEllipse(centre, accuracy.cep50 * scale, accuracy.cep50 * scale);
  p.setPen(QPen(RedColour(), 2));
  p.drawEllipse(centre, accuracy.cep95 * scale, accuracy.cep95 * scale);
  p.restore();
}
