/*
 * Keeps an offscreen image of a sky plot: background_ holds the rings and screen_ holds them plus
 * the latest plot. OnUpdate stores the latest truth and tracker records, and a measured record
 * that follows a tracker record stages a plot and asks for a paint. The paint first draws the
 * staged plot into screen_, after copying back from background_ each rectangle the previous plot
 * recorded in drawn_, then copies only the exposed region to the widget. Settings come from the
 * profile when kHintSettingsChanged arrives, including after the configuration dialog opened by a
 * left double-click or a right-button release is accepted.
 */
#include "views/tracking_view.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "document/data_source_settings.h"
#include "feeds/program_core.h"
#include "protocol/geodesy.h"
#include "protocol/mode_text.h"
#include "views/named_font.h"
#include "views/signal_view_colours.h"
#include "views/tracking_config_dialog.h"
#include "views/view_registry.h"

namespace {

// Registers the factory under kTrackingView during static initialisation; the factory makes a
// CRadarView.
const bool registered = RegisterViewTemplate(
    kTrackingView, {CRadarView::kTitle, [](ProgramCore& core, QWidget* parent) -> CFeedView* {
                      return new CRadarView(core, parent);
                    }});

// Program-wide label font, made by the first tracking view.
const QFont& LabelFont() {
  // A function-local static, built once on the first call and shared by every view after that.
  static const QFont font = NamedPixelFont("Arial", 11, QFont::Bold);
  return font;
}

// An ellipse in the box (left, top) to (right, bottom), right and bottom exclusive.
void Ellipse(QPainter& p, int left, int top, int right, int bottom) {
  // Example: Ellipse(p, 15, 15, 115, 115) passes a 99 by 99 rectangle starting at (15, 15).
  p.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

}  // namespace

CRadarView::CRadarView(ProgramCore& core, QWidget* parent) : CFeedView(core, parent) {
  (void)registered;
  setAttribute(Qt::WA_OpaquePaintEvent);
  DataSourceSettings settings;
  settings.LoadDataSources(core_.context.profile, false);
  // trueData_ is 1 only when DataSource is 1 and UseTrue is set; only then does a plot draw the
  // position marker.
  trueData_ = settings.DataSource == 1 && settings.UseTrue ? 1 : 0;
  // Called for its side effect: the shared label font is built here rather than during the first
  // plot.
  LabelFont();
}

void CRadarView::OnInitialUpdate() {
  setWindowTitle(kTitle);
  if (parentWidget()) parentWidget()->setWindowTitle(kTitle);
  // With nothing staged yet, this reads the radar settings.
  OnUpdate(kHintSettingsChanged, nullptr);
  // Cleared so the first measured record waits for a fresh tracker record.
  trackerPending_ = 0;
}

void CRadarView::ReadSettings() {
  DataSourceSettings settings;
  settings.LoadRadarView(core_.context.profile);
  orientation_ = settings.RadarOrientation;
  outerRadiusVelocity_ = settings.RadarOuterVelocity;
  outerRadiusPosition_ = settings.RadarOuterPosition;
}

void CRadarView::OnUpdate(int hint, const MessageRecord* record) {
  if (hint == kHintSettingsChanged) {
    FlushPlot();  // drawn as it would have been when its record came
    ReadSettings();
    return;
  }
  if (hint != kHintNewRecord || !record) return;
  switch (record->type) {
    case 1:
      trueNavigation_ = record->navigation;
      break;
    case 3:
    case 4:
    case 23:
      tracker_ = record->tracker;
      trackerPending_ = 1;
      break;
    case 2:
      // A measured record with no tracker record since the last plot is skipped.
      if (!trackerPending_) break;
      trackerPending_ = 0;
      // Each plot replaces the last, so only the one before a paint is ever seen: it is
      // drawn then, from what it would have been drawn from now.
      plotNavigation_ = record->navigation;
      // Copies are kept so records arriving before the paint cannot change what this plot draws.
      plotTracker_ = tracker_;
      plotTruth_ = trueNavigation_;
      plotPending_ = true;
      // The whole view is asked for, because a plot can touch any part of it.
      throttle_.Update(rect());
      break;
    default:
      break;
  }
}

void CRadarView::BuildBackground() {
  // At least 1 by 1, so screen_ is never a null image even for a zero-sized widget.
  screen_ = QImage(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
  screen_.fill(BlackColour());
  side_ = std::min(width(), height());
  // A 15 pixel margin on every side. Example: a 430 by 400 view gives side 400, radius 185,
  // quarter 92 and centre (200, 200).
  radius_ = (side_ - 30) / 2;
  const int quarter = (side_ - 30) / 4;
  centre_ = QPoint(15 + radius_, 15 + radius_);
  background_ = QImage();
  // The old rectangles belonged to the discarded image, so they are dropped rather than erased.
  drawn_.clear();
  // With no square to draw in, background_ stays null and Plot skips its erasing.
  if (side_ <= 0) return;
  background_ = QImage(side_, side_, QImage::Format_RGB32);
  background_.fill(BlackColour());
  QPainter p(&background_);
  p.setPen(GreenColour());
  p.setBrush(BlackColour());
  Ellipse(p, 15, 15, side_ - 15, side_ - 15);
  // The inner ring is inset by a quarter of the usable side, so its radius is about half the outer
  // ring's.
  Ellipse(p, 15 + quarter, 15 + quarter, side_ - 15 - quarter, side_ - 15 - quarter);
  p.end();
  QPainter(&screen_).drawImage(0, 0, background_);
}

QPoint CRadarView::Polar(double length, double angle) const {
  // Angles count clockwise from up, so angle 0 with rotation_ 0 points straight up and pi / 2 to
  // the right; y is subtracted because screen y grows downward.
  return QPoint(static_cast<int>(centre_.x() + length * std::sin(angle + rotation_)),
                static_cast<int>(centre_.y() - length * std::cos(angle + rotation_)));
}

void CRadarView::FlushPlot() {
  if (!plotPending_) return;
  plotPending_ = false;
  Plot(plotNavigation_);
}

void CRadarView::Plot(const NavigationSection& n) {
  // Rebuilding also clears drawn_, so nothing from the old size is copied back.
  if (screen_.isNull() || screen_.size() != size()) BuildBackground();
  QPainter p(&screen_);
  // Erasing the previous plot: the background under what it drew.
  for (const QRect& r : drawn_)
    if (!background_.isNull()) p.drawImage(r.topLeft(), background_, r);
  drawn_.clear();
  const TrackerSection& tracker = plotTracker_;

  // The velocity is rotated into north and east using the NED rotation at the fix's own position.
  const GeodeticPosition position = EcefToGeodetic(n.x, n.y, n.z);
  const NedMatrix ned = NedRotation(position.latitude, position.longitude);
  const double v[3] = {static_cast<double>(n.vx), static_cast<double>(n.vy),
                       static_cast<double>(n.vz)};
  const double north = ned[0][0] * v[0] + ned[0][1] * v[1] + ned[0][2] * v[2];
  const double east = ned[1][0] * v[0] + ned[1][1] * v[1] + ned[1][2] * v[2];
  // atan2(east, north) measures the heading clockwise from north, as Polar expects.
  const double heading = std::atan2(east, north);
  const double speed = 0.125 * std::sqrt(north * north + east * east);
  // With heading up, rotation_ cancels the heading, so Polar(L, heading) points straight up.
  rotation_ = orientation_ == 1 ? -heading : 0;
  // A zero or negative scale cannot come from the dialog; treat it as no arrow.
  double length = outerRadiusVelocity_ > 0 ? radius_ * speed / outerRadiusVelocity_ : 0;
  // Example with radius 185: a speed equal to the outer velocity gives 185, while twice it gives
  // 370 and is cut to 195, ten pixels past the ring.
  int L = length > radius_ ? radius_ + 10 : static_cast<int>(length);

  p.setPen(QPen(RedColour(), 1));
  const QPoint tip = Polar(L, heading);
  p.drawLine(centre_, tip);
  // The barbs start 5 pixels back from the tip at 0.05 radians either side; an arrow of 5 pixels
  // or less has its barbs start at the centre.
  const int L2 = L > 5 ? L - 5 : 0;
  const QPoint barbs[] = {Polar(L2, heading + 0.05), Polar(L2, heading - 0.05)};
  p.drawLine(tip, barbs[0]);
  p.drawLine(tip, barbs[1]);
  // Each line's covering rectangles are recorded so the next plot can erase them.
  CoverLine(centre_, tip);
  CoverLine(tip, barbs[0]);
  CoverLine(tip, barbs[1]);
  // Drawn with the red pen still set.
  if (trueData_) DrawPositionMarker(p, n);
  DrawNorth(p);

  p.setFont(LabelFont());
  // channelCount is capped at kTrackerChannels, so a larger count cannot read past the channel
  // array.
  const int channels = std::min<int>(tracker.channelCount, kTrackerChannels);
  for (int i = 0; i < channels; ++i) {
    const TrackerChannel& slot = tracker.channels[i];
    // A satellite number of 0 marks an empty channel.
    if (slot.satellite == 0) continue;
    QColor colour;
    // Tested in order: a channel with no signal is red even when its satellite is used in the fix.
    if (ChannelHasNoSignal(tracker, i)) {
      colour = RedColour();
    } else if (IsUsedInFix(n, slot.satellite)) {
      colour = GreenColour();
    } else if (slot.satellite >= 100 && (n.Mode1 & 0x80)) {
      colour = CyanColour();
    } else {
      colour = BlueColour();
    }
    // Elevation is scaled by its constant, so a higher elevation gives a shorter distance from the
    // centre.
    const int along = static_cast<int>((1 - slot.elevation * 0.5 * 0.011111111111111112) * radius_);
    const QPoint at = Polar(along, slot.azimuth * 0.026179938783333336);
    DrawSatellite(p, at.x(), at.y(), colour, slot.satellite);
  }
  p.end();
}

void CRadarView::CoverLine(QPoint a, QPoint b) {
  // Bands of rows, each as wide as the line within it and two pixels more on every
  // side, so that erasing a long slanted arrow does not copy its whole bounding box.
  constexpr int kBand = 16;
  // Sorted so that a is the upper point and the bands run downward.
  if (a.y() > b.y()) std::swap(a, b);
  const int dy = b.y() - a.y();
  auto xAt = [&](int y) {
    return dy == 0 ? a.x() : a.x() + static_cast<double>(b.x() - a.x()) * (y - a.y()) / dy;
  };
  // Example: from (0, 0) to (40, 100), the first band covers rows 0 to 16 where x runs from 0 to
  // 6.4, so it records (-2, -2) to (9, 18); a horizontal line gives a single band.
  for (int top = a.y(); top <= b.y(); top += kBand) {
    const int bottom = std::min(top + kBand, b.y());
    const double x0 = dy == 0 ? std::min(a.x(), b.x()) : std::min(xAt(top), xAt(bottom));
    const double x1 = dy == 0 ? std::max(a.x(), b.x()) : std::max(xAt(top), xAt(bottom));
    drawn_.push_back(QRect(QPoint(static_cast<int>(std::floor(x0)) - 2, top - 2),
                           QPoint(static_cast<int>(std::ceil(x1)) + 2, bottom + 2)));
  }
}

void CRadarView::DrawNorth(QPainter& p) {
  // Rebuilt when the widget's font changes or no box has been measured.
  if (northFont_ != font() || northBox_.isEmpty()) MakeNorth();
  // Placed on the outer ring at angle 0, so in heading-up mode the letter moves with rotation_.
  const QPoint at = Polar(radius_, 0);
  const QRect box(at.x() - northBox_.width() / 2, at.y() - northBox_.height() / 2,
                  northBox_.width(), northBox_.height());
  // Recorded one pixel larger than the letter's box, for the next plot's erasing.
  drawn_.push_back(box.adjusted(-1, -1, 1, 1));
  if (!northStamp_.isNull()) {
    p.drawImage(box.topLeft(), northStamp_);
    return;
  }
  // Without a stamp, the letter is drawn directly on a black fill each time.
  p.fillRect(box, BlackColour());
  p.setFont(font());
  p.setPen(GreenColour());
  p.drawText(box.left(), box.top() + northAscent_, "N");
}

void CRadarView::MakeNorth() {
  northFont_ = font();
  const QFontMetrics metrics(northFont_);
  northBox_ = QSize(metrics.horizontalAdvance("N"), metrics.height());
  northAscent_ = metrics.ascent();
  northStamp_ = QImage();
  if (northBox_.isEmpty()) return;
  // The letter is copied as a picture only when none of it falls outside its box.
  constexpr int kMargin = 8;
  // An 8 pixel transparent margin around the box catches any part of the glyph that falls outside
  // it.
  QImage probe(northBox_ + QSize(2 * kMargin, 2 * kMargin), QImage::Format_ARGB32_Premultiplied);
  probe.fill(Qt::transparent);
  QPainter q(&probe);
  q.setFont(northFont_);
  q.setPen(GreenColour());
  q.drawText(kMargin, kMargin + northAscent_, "N");
  q.end();
  const QRect inside(QPoint(kMargin, kMargin), northBox_);
  for (int y = 0; y < probe.height(); ++y)
    for (int x = 0; x < probe.width(); ++x)
      if (!inside.contains(x, y) && qAlpha(probe.pixel(x, y)) != 0) return;
  northStamp_ = QImage(northBox_, QImage::Format_RGB32);
  northStamp_.fill(BlackColour());
  // The same painter is reused for the stamp and ends when it goes out of scope.
  q.begin(&northStamp_);
  q.setFont(northFont_);
  q.setPen(GreenColour());
  q.drawText(0, northAscent_, "N");
}

void CRadarView::DrawPositionMarker(QPainter& p, const NavigationSection& measured) {
  // Only a truth fix gives the measured fix something to be offset from.
  const NavigationSection& reference = plotTruth_;
  // Without a truth fix of id 1, no marker is drawn.
  if (reference.id != 1) return;
  const GeodeticPosition truth = EcefToGeodetic(reference.x, reference.y, reference.z);
  const NedMatrix ned = NedRotation(truth.latitude, truth.longitude);
  // The offset of the measured fix from truth, taken in the truth position's north and east.
  const double d[3] = {static_cast<double>(measured.x) - reference.x,
                       static_cast<double>(measured.y) - reference.y,
                       static_cast<double>(measured.z) - reference.z};
  const double north = ned[0][0] * d[0] + ned[0][1] * d[1] + ned[0][2] * d[2];
  const double east = ned[1][0] * d[0] + ned[1][1] * d[1] + ned[1][2] * d[2];
  const double distance = std::sqrt(north * north + east * east);
  const double length = outerRadiusPosition_ > 0 ? radius_ * distance / outerRadiusPosition_ : 0;
  // Cut off the same way as the arrow: ten pixels past the ring when beyond the outer distance.
  const int L = length > radius_ ? radius_ + 10 : static_cast<int>(length);
  const QPoint at = Polar(L, std::atan2(east, north));
  p.drawLine(at.x() - 4, at.y() - 4, at.x() + 4, at.y() + 4);
  p.drawLine(at.x() - 4, at.y() + 4, at.x() + 4, at.y() - 4);
  // An 11 by 11 square covering the 9 by 9 cross, for the next plot's erasing.
  drawn_.push_back(QRect(at.x() - 5, at.y() - 5, 11, 11));
}

// The sprite spans the symbol and its label: 40 x 30 pixels around the symbol's centre.
constexpr int kSpriteHalfWidth = 20;
constexpr int kSpriteHalfHeight = 15;

void CRadarView::DrawSatellite(QPainter& p, int x, int y, const QColor& colour, int satellite) {
  // The colour's RGB fills the top 24 bits and the satellite the low 8: green (20, 210, 20) with
  // satellite 5 gives 0x14D21405.
  const uint32_t key = (colour.rgb() & 0xFFFFFF) << 8 | static_cast<uint32_t>(satellite);
  QImage& sprite = symbols_[key];
  // Drawn once per colour and satellite, then reused from symbols_ by every later plot.
  if (sprite.isNull()) {
    sprite =
        QImage(2 * kSpriteHalfWidth, 2 * kSpriteHalfHeight, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    QPainter s(&sprite);
    s.setFont(LabelFont());
    DrawSymbol(s, kSpriteHalfWidth, kSpriteHalfHeight, colour, QString::asprintf("%2d", satellite));
  }
  // The sprite is centred on (x, y), and its whole rectangle is recorded for erasing.
  const QRect at(x - kSpriteHalfWidth, y - kSpriteHalfHeight, sprite.width(), sprite.height());
  p.drawImage(at.topLeft(), sprite);
  drawn_.push_back(at);
}

void CRadarView::DrawSymbol(QPainter& p, int x, int y, const QColor& colour, const QString& label) {
  p.setPen(QPen(colour, 1));
  p.setBrush(colour);
  // "%2d" yields two characters up to 99, which get a round symbol; three-character labels get a
  // wider ellipse.
  if (label.size() < 3) {
    Ellipse(p, x - 8, y - 8, x + 8, y + 8);
  } else {
    Ellipse(p, x - 10, y - 7, x + 10, y + 7);
  }
  p.drawLine(x + 7, y, x + 14, y);
  p.drawLine(x - 7, y, x - 14, y);
  // Red symbols get bent brackets on either side, other colours straight bars.
  if (colour == RedColour()) {
    const QPoint right[] = {{x + 11, y - 11}, {x + 14, y - 7}, {x + 14, y + 7}, {x + 11, y + 11}};
    const QPoint left[] = {{x - 11, y - 11}, {x - 14, y - 7}, {x - 14, y + 7}, {x - 11, y + 11}};
    p.drawPolyline(right, 4);
    p.drawPolyline(left, 4);
  } else {
    p.drawLine(x + 14, y - 9, x + 14, y + 9);
    p.drawLine(x - 14, y - 9, x - 14, y + 9);
  }
  p.setPen(BlackColour());
  // Three-character labels start 3 pixels further left so that they stay centred.
  const int left = label.size() > 2 ? x - 9 : x - 6;
  p.drawText(left, y - 7 + QFontMetrics(p.font()).ascent(), label);
  p.setBrush(Qt::NoBrush);
}

void CRadarView::paintEvent(QPaintEvent* event) {
  if (screen_.isNull() || screen_.size() != size()) BuildBackground();
  // The staged plot is drawn into screen_ before any of it is copied to the widget.
  FlushPlot();
  QPainter p(this);
  // Only the parts that changed: their bounding box may span the whole window.
  for (const QRect& r : event->region()) p.drawImage(r, screen_, r);
}

void CRadarView::resizeEvent(QResizeEvent*) {
  // A plot waiting for its paint is drawn at the new size.
  if (screen_.size() != size()) BuildBackground();
}

void CRadarView::OpenConfiguration() {
  CTrackingConfigDialog dialog(core_.context.services, orientation_, outerRadiusVelocity_,
                               outerRadiusPosition_, this);
  // When execDialog is set it runs the dialog in place of a modal exec.
  const int result = execDialog ? execDialog(dialog) : dialog.exec();
  if (result != QDialog::Accepted) return;
  DataSourceSettings settings;
  // The stored settings are loaded first so that only the three radar values change when saving.
  settings.LoadRadarView(core_.context.profile);
  settings.RadarOrientation = dialog.orientation();
  settings.RadarOuterVelocity = dialog.outerVelocity();
  settings.RadarOuterPosition = dialog.outerPosition();
  settings.SaveRadarView(core_.context.profile);
  // Flushes any staged plot at the old scales, then reads the new ones.
  OnUpdate(kHintSettingsChanged, nullptr);
}

void CRadarView::mouseDoubleClickEvent(QMouseEvent* event) {
  // A left double-click opens the configuration dialog.
  if (event->button() == Qt::LeftButton) OpenConfiguration();
}

void CRadarView::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing the right button opens the dialog as well.
  if (event->button() == Qt::RightButton) OpenConfiguration();
}
