/*
 * Plots each satellite's C/N0 over a sliding window of receiver time, with a legend and a bar for
 * the window length and export. OnUpdate feeds tracker records (types 3, 4, 23) and navigation
 * records (type 2) into a SignalHistory, and clears it when a source opens; each change passes
 * through Changed, which touches the paint throttle before asking for a repaint. Layout is derived
 * on every call from the widget size and the history: the bar's bottom gives Top, the legend's
 * column count fixes the plot's right edge, and Mapped turns time and C/N0 into points. Paint
 * draws either on screen or into an image for PNG export; both exports go through QSaveFile and
 * report failures in a message box.
 */
#include "views/signal_history_view.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "feeds/program_core.h"
#include "platform/app_services.h"
#include "platform/profile.h"
#include "views/named_font.h"
#include "views/view_registry.h"

namespace {

const bool registered = RegisterViewTemplate(
    kSignalHistoryView,
    {CSignalHistoryView::kTitle, [](ProgramCore& core, QWidget* parent) -> CFeedView* {
       return new CSignalHistoryView(core, parent);
     }});

constexpr const char* kSection = "SignalHistoryView";
constexpr int kMargin = 8;
constexpr int kSwatch = 14;

}  // namespace

QFont CSignalHistoryView::PlotFont() {
  return NamedPixelFont(QStringLiteral("Liberation Sans"), 11, QFont::Normal);
}

QColor CSignalHistoryView::SatelliteColour(int satellite) {
  // Sixteen colours apart from each other and from the white background; satellites
  // sixteen numbers apart share one, which the legend tells apart.
  static const QColor kColours[] = {{230, 25, 75},  {60, 160, 60},  {0, 100, 200},  {245, 130, 48},
                                    {145, 30, 180}, {0, 160, 160},  {200, 50, 200}, {120, 150, 0},
                                    {170, 110, 40}, {128, 0, 0},    {0, 0, 128},    {128, 128, 0},
                                    {90, 90, 90},   {255, 90, 160}, {0, 190, 110},  {100, 60, 255}};
  // The double modulo keeps negative numbers in range: -3 % 16 is -3, plus 16 is 13, so colour 13.
  return kColours[((satellite % 16) + 16) % 16];
}

CSignalHistoryView::CSignalHistoryView(ProgramCore& core, QWidget* parent)
    : CFeedView(core, parent) {
  (void)registered;
  // paintEvent fills the whole rect itself, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  bar_ = new QWidget(this);
  auto* layout = new QHBoxLayout(bar_);
  layout->setContentsMargins(kMargin, 4, kMargin, 4);
  layout->addWidget(new QLabel(QStringLiteral("Window:"), bar_));
  minutes_ = new QSpinBox(bar_);
  minutes_->setObjectName(QStringLiteral("minutes"));
  minutes_->setRange(1, 60);
  minutes_->setSuffix(QStringLiteral(" min"));
  minutes_->setToolTip(QStringLiteral("Minutes of receiver time the plot shows"));
  // The saved value is clamped to the spin box range, defaulting to 10; this runs before the
  // connect below, so it neither writes the profile nor repaints.
  minutes_->setValue(std::clamp(core_.context.profile.GetInt(kSection, "Minutes", 10), 1, 60));
  layout->addWidget(minutes_);
  savePng_ = new QPushButton(QStringLiteral("Save PNG..."), bar_);
  savePng_->setObjectName(QStringLiteral("savePng"));
  saveCsv_ = new QPushButton(QStringLiteral("Save CSV..."), bar_);
  saveCsv_->setObjectName(QStringLiteral("saveCsv"));
  saveCsv_->setToolTip(QStringLiteral("week, time of week, satellite, C/N0 and used in fix"));
  layout->addWidget(savePng_);
  layout->addWidget(saveCsv_);
  layout->addStretch(1);
  // 10 minutes gives 600 s; SignalHistory clamps to 60..3600 s, the same span as 1..60 minutes.
  history_.SetWindow(60.0 * minutes_->value());

  QObject::connect(minutes_, &QSpinBox::valueChanged, this, [this](int minutes) {
    // Shrinking the window trims old samples for good; widening it again does not bring them back.
    history_.SetWindow(60.0 * minutes);
    core_.context.profile.WriteInt(kSection, "Minutes", minutes);
    Changed();
  });
  QObject::connect(savePng_, &QPushButton::clicked, this, [this] { Export(true); });
  QObject::connect(saveCsv_, &QPushButton::clicked, this, [this] { Export(false); });
}

void CSignalHistoryView::OnInitialUpdate() {
  setWindowTitle(kTitle);
  if (parentWidget()) parentWidget()->setWindowTitle(kTitle);
}

void CSignalHistoryView::OnUpdate(int hint, const MessageRecord* record) {
  if (hint == kHintSourceOpening) {
    // A new source starts from an empty plot before its first record arrives.
    history_.Clear();
    Changed();
    return;
  }
  if (hint != kHintNewRecord || !record) return;
  switch (record->type) {
    case 3:
    case 4:
    case 23:
      history_.AddTracker(record->tracker);
      Changed();
      break;
    case 2:
      history_.AddNavigation(record->navigation);
      Changed();
      break;
    default:
      break;
  }
}

void CSignalHistoryView::Changed() {
  // Touch comes first: inside the throttle interval it disables updates, so this update() is
  // absorbed and the widget repaints once when the interval ends; after a quiet spell it paints at
  // once.
  throttle_.Touch();
  update();
}

int CSignalHistoryView::Top() const {
  // The bar's geometry is set in resizeEvent; everything below it belongs to the plot and legend.
  return bar_->geometry().bottom() + 1;
}

int CSignalHistoryView::LegendRowHeight() const {
  return std::max(QFontMetrics(PlotFont()).lineSpacing(), kSwatch);
}

bool CSignalHistoryView::UsedNow(const SignalHistory::Samples& samples) const {
  // A satellite missing from the latest tracker record counts as unused. back() relies on
  // SignalHistory dropping satellites with no samples.
  return samples.back().used && samples.back().epoch == history_.epoch();
}

int CSignalHistoryView::LegendColumnWidth() const {
  // Each column fits the widest label, "SV 888 used", plus swatch, gap and margin.
  return kSwatch + 6 + QFontMetrics(PlotFont()).horizontalAdvance(QStringLiteral("SV 888 used")) +
         kMargin;
}

int CSignalHistoryView::LegendRows() const {
  return std::max(1, (height() - Top() - 2 * kMargin) / LegendRowHeight());
}

int CSignalHistoryView::LegendColumns() const {
  const int rows = LegendRows();
  const int satellites = static_cast<int>(history_.satellites().size());
  // Ceiling division: 20 satellites in 8 rows want 3 columns; fitting caps the legend at about
  // half the width, e.g. width 800 with columns of 100 gives (400 - 8) / 100 = 3.
  const int wanted = std::max(1, (satellites + rows - 1) / rows);
  const int fitting = std::max(1, (width() / 2 - kMargin) / LegendColumnWidth());
  return std::min(wanted, fitting);
}

int CSignalHistoryView::LegendWidth() const {
  return LegendColumns() * LegendColumnWidth();
}

int CSignalHistoryView::LegendSlots() const {
  return std::min(static_cast<int>(history_.satellites().size()), LegendRows() * LegendColumns());
}

QRect CSignalHistoryView::LegendSlotRect(int slot) const {
  const int rows = LegendRows();
  const QPoint at =
      LegendTopLeft() + QPoint(slot / rows * LegendColumnWidth(), slot % rows * LegendRowHeight());
  return QRect(at, QSize(LegendColumnWidth() - kMargin, LegendRowHeight()));
}

QString CSignalHistoryView::LegendLabel(int slot) const {
  const int satellites = static_cast<int>(history_.satellites().size());
  const int shown = LegendSlots();
  // On overflow the last slot counts the satellites it stands for, itself included: 30 satellites
  // in 24 slots shows "+7 more".
  if (slot == shown - 1 && shown < satellites)
    return QStringLiteral("+%1 more").arg(satellites - shown + 1);
  // Map iterators only step, so this walks slot entries from the start.
  auto entry = std::next(history_.satellites().begin(), slot);
  QString label = QStringLiteral("SV %1").arg(entry->first);
  if (UsedNow(entry->second)) label += QStringLiteral(" used");
  return label;
}

QRect CSignalHistoryView::PlotRect() const {
  const QFontMetrics metrics(PlotFont());
  // The left margin leaves room for a two-digit grid label; the bottom leaves a text line for the
  // time marks.
  const int left = kMargin + metrics.horizontalAdvance(QStringLiteral("60")) + 6;
  const int top = Top() + kMargin;
  const int right = width() - LegendWidth() - kMargin;
  const int bottom = height() - kMargin - metrics.lineSpacing() - 4;
  // The max calls keep the rect from turning inside out when the widget is too small.
  return QRect(QPoint(left, top), QPoint(std::max(left, right), std::max(top, bottom)));
}

QPoint CSignalHistoryView::LegendTopLeft() const {
  return QPoint(PlotRect().right() + 1 + kMargin, Top() + kMargin);
}

QPointF CSignalHistoryView::PlotPoint(double time, double cno) const {
  return Mapped(PlotRect(), time, cno);
}

QPointF CSignalHistoryView::Mapped(const QRectF& plot, double time, double cno) const {
  const double window = history_.window();
  // The latest time sits on the right edge, latest minus window on the left: with window 600 and
  // plot x from 40 to 540, a sample 300 s old lands at 540 - 300 / 600 * 500 = 290.
  const double x = plot.right() - (history_.latest() - time) / window * (plot.width() - 1);
  const double y =
      plot.bottom() - std::clamp(cno, 0.0, double{kTopCNo}) / kTopCNo * (plot.height() - 1);
  return QPointF(x, y);
}

void CSignalHistoryView::resizeEvent(QResizeEvent*) {
  // Only the bar is placed by hand; the plot takes whatever lies below it.
  bar_->setGeometry(0, 0, width(), bar_->sizeHint().height());
}

void CSignalHistoryView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  Paint(p);
}

QImage CSignalHistoryView::PlotImage() const {
  // The image leaves out the bar: it is Top rows shorter and shifted up, so Paint uses the same
  // coordinates as on screen; at least one row.
  QImage image(width(), std::max(1, height() - Top()), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.translate(0, -Top());
  Paint(p);
  return image;
}

void CSignalHistoryView::Paint(QPainter& p) const {
  const QRect plot = PlotRect();
  const QFontMetrics metrics(PlotFont());
  p.setFont(PlotFont());

  // Grid every 10 dB-Hz, labelled on the left.
  for (int cno = 0; cno <= kTopCNo; cno += 10) {
    // Only y is used, so any time works here.
    const int y = qRound(Mapped(plot, history_.latest(), cno).y());
    p.setPen(cno == 0 ? Qt::black : QColor(215, 215, 215));
    p.drawLine(plot.left(), y, plot.right(), y);
    p.setPen(Qt::black);
    const QString label = QString::number(cno);
    p.drawText(plot.left() - 4 - metrics.horizontalAdvance(label), y + metrics.ascent() / 2 - 1,
               label);
  }
  p.drawLine(plot.left(), plot.top(), plot.left(), plot.bottom());
  // Time marks: the window's start, its middle and now.
  const int minutes = static_cast<int>(history_.window() / 60);
  const int baseline = plot.bottom() + 4 + metrics.ascent();
  const QString start = QStringLiteral("-%1 min").arg(minutes);
  p.drawText(plot.left(), baseline, start);
  const QString now = QStringLiteral("now");
  p.drawText(plot.right() - metrics.horizontalAdvance(now), baseline, now);
  // With 5 minutes the middle mark reads "-2.5 min" and sits 150 s before now.
  if (minutes >= 2) {
    const QString middle = QStringLiteral("-%1 min").arg(minutes / 2.0);
    const double x = Mapped(plot, history_.latest() - minutes * 30.0, 0).x();
    p.drawText(QPointF(x - metrics.horizontalAdvance(middle) / 2.0, baseline), middle);
  }

  // The clip and antialias setting are undone before the legend, which lies outside the plot.
  p.save();
  p.setClipRect(plot);
  p.setRenderHint(QPainter::Antialiasing, false);
  QPolygonF run;
  for (const auto& [satellite, samples] : history_.satellites()) {
    const QColor colour = SatelliteColour(satellite);
    // Runs of samples from consecutive records with a signal and the same used state.
    auto flush = [&](bool used) {
      // A lone sample gets a second point one pixel right so it shows as a short dash; used runs
      // are drawn 3 wide.
      if (run.size() == 1) run << run.front() + QPointF(1, 0);
      if (!run.isEmpty()) {
        p.setPen(QPen(colour, used ? 3 : 1));
        p.drawPolyline(run);
      }
      run.clear();
    };
    const CnoSample* previous = nullptr;
    for (const CnoSample& s : samples) {
      // A line joins only samples with a signal, from consecutive tracker records, with the same
      // used state; a satellite missing from a record or a zero C/N0 leaves a gap.
      const bool joined = previous && previous->cno != 0 && s.cno != 0 &&
                          s.epoch == previous->epoch + 1 && s.used == previous->used;
      if (!joined) {
        // A change of used state keeps the line unbroken: the new run starts where the
        // old one ended.
        const bool continues =
            previous && previous->cno != 0 && s.cno != 0 && s.epoch == previous->epoch + 1;
        // Taken before flush clears the run.
        QPointF last = run.isEmpty() ? QPointF() : run.back();
        // The state of the previous sample sets the width of the run that ends here.
        flush(previous && previous->used);
        if (continues) run << last;
      }
      if (s.cno != 0) run << Mapped(plot, s.time, s.cno);
      previous = &s;
    }
    // The shared run is emptied by flush, so no satellite's points leak into the next.
    flush(previous && previous->used);
  }
  p.restore();

  // Legend: a swatch per satellite in the window, filled while used in the fix.
  const int shown = LegendSlots();
  const bool overflow = shown < static_cast<int>(history_.satellites().size());
  auto entry = history_.satellites().begin();
  for (int slot = 0; slot < shown; ++slot, ++entry) {
    const QRect at = LegendSlotRect(slot);
    p.setPen(Qt::black);
    p.drawText(at.x() + kSwatch + 6,
               at.y() + (at.height() - metrics.height()) / 2 + metrics.ascent(), LegendLabel(slot));
    if (overflow && slot == shown - 1) break;  // no swatch beside the count of the rest
    const QColor colour = SatelliteColour(entry->first);
    const QRect swatch(at.x(), at.y() + (at.height() - kSwatch) / 2, kSwatch, kSwatch);
    p.setPen(QPen(colour, 2));
    // Filled only while the satellite is used in the latest tracker record.
    p.setBrush(UsedNow(entry->second) ? QBrush(colour) : QBrush(Qt::NoBrush));
    p.drawRect(swatch.adjusted(1, 1, -1, -1));
  }
  p.setBrush(Qt::NoBrush);
}

void CSignalHistoryView::Export(bool png) {
  const QString caption = png ? QStringLiteral("Save Signal History Picture")
                              : QStringLiteral("Save Signal History Data");
  const QString filter =
      png ? QStringLiteral("PNG Images (*.png)") : QStringLiteral("CSV Files (*.csv)");
  // When askSaveName is set it supplies the path instead of the file dialog; an empty path means
  // cancelled and nothing is written.
  const QString path = askSaveName ? askSaveName(caption, filter)
                                   : QFileDialog::getSaveFileName(this, caption, QString(), filter);
  if (path.isEmpty()) return;
  if (png) {
    SavePng(path);
  } else {
    SaveCsv(path);
  }
}

namespace {

// Returns false so callers can return its result directly.
bool Report(AppServices& services, const QString& path, const QString& reason) {
  services.MessageBox(QStringLiteral("Cannot write %1: %2").arg(path, reason).toStdString(),
                      kBoxOk | kBoxIconExclamation);
  return false;
}

}  // namespace

bool CSignalHistoryView::SavePng(const QString& path) {
  // Written beside the target and renamed over it only when complete.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return Report(core_.context.services, path, file.errorString());
  QImageWriter writer(&file, "png");
  if (!writer.write(PlotImage())) {
    // Cancelling leaves any existing target untouched; the reason comes from the file if it
    // failed, otherwise from the encoder.
    file.cancelWriting();
    return Report(core_.context.services, path,
                  file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString());
  }
  if (!file.commit()) return Report(core_.context.services, path, file.errorString());
  return true;
}

bool CSignalHistoryView::SaveCsv(const QString& path) {
  QSaveFile file(path);
  // Text mode writes each newline as the platform's line end.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
    return Report(core_.context.services, path, file.errorString());
  const std::string text = history_.CsvText();
  // A short write counts as failure, and the partial file is discarded.
  if (file.write(text.data(), static_cast<qint64>(text.size())) !=
      static_cast<qint64>(text.size())) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return Report(core_.context.services, path, reason);
  }
  // Commit puts the finished file in place of the target; until then the old one remains.
  if (!file.commit()) return Report(core_.context.services, path, file.errorString());
  return true;
}
