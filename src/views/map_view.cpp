/*
 * Shows a vector map file as a scrollable canvas and plots position fixes on it. LoadMap finds and
 * reads the file, asking through the preferences dialog until one opens or the user gives up.
 * Render then draws the map once into working_ and keeps a pristine_ copy. Fixes are painted
 * straight into working_, and Clear puts pristine_ back. MapViewport scrolls over the canvas and
 * has DrawCanvas copy the visible part, while the status bar shows the latest solution. The last
 * kTrailLength measured fixes form the ring buffer trail_, redrawn with each new fix.
 */
#include "views/map_view.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "document/data_source_settings.h"
#include "feeds/program_core.h"
#include "platform/app_services.h"
#include "protocol/geodesy.h"
#include "protocol/mode_text.h"
#include "views/map_preferences_dialog.h"
#include "views/paint_throttle.h"
#include "views/signal_view_colours.h"
#include "views/view_registry.h"

namespace {

const bool registered = RegisterViewTemplate(
    kMapView, {CMapView::kTitle, [](ProgramCore& core, QWidget* parent) -> CFeedView* {
                 return new CMapView(core, parent);
               }});

QColor WindowColour() {
  return QColor(255, 255, 255);
}

// Oldest to newest.
const QColor kTrailColours[CMapView::kTrailLength] = {
    QColor(0, 0, 255),   QColor(32, 0, 220), QColor(64, 0, 160), QColor(96, 0, 140),
    QColor(120, 0, 120), QColor(160, 0, 32), QColor(220, 0, 20), QColor(255, 0, 0)};

// Treats right and bottom as exclusive edges: left px-2 and right px+2 give a QRect 3 pixels wide
// starting at px-2.
void Ellipse(QPainter& p, int left, int top, int right, int bottom) {
  p.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

}  // namespace

// The scrolling window part of the map view. It keeps the canvas point in the middle
// of the window where it is when the window is resized, so a map loaded before its
// window has its final size still opens centred.
class MapViewport : public QAbstractScrollArea {
 public:
  // The viewport is marked opaque, so Qt does not clear it before DrawCanvas paints.
  explicit MapViewport(CMapView* view) : QAbstractScrollArea(view), view_(view) {
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  }
  void SetCanvasSize(int w, int h) {
    canvas_ = QSize(w, h);
    Adjust([this] { UpdateRanges(); });
  }
  QPoint Scroll() const {
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
  }
  void CenterOn(const QPoint& point) {
    centre_ = point;
    Adjust([] {});
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(viewport());
    view_->DrawCanvas(p, viewport()->size(), Scroll());
  }
  void resizeEvent(QResizeEvent*) override {
    Adjust([this] { UpdateRanges(); });
  }
  void scrollContentsBy(int, int) override {
    // The user scrolled: the middle of the window is what stays put from now on.
    if (!adjusting_) centre_ = Scroll() + Half();
    viewport()->update();
  }
  // Ignored events pass on to the parent CMapView, whose handlers open the preferences.
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->ignore(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->ignore(); }

 private:
  QPoint Half() const { return QPoint(viewport()->width() / 2, viewport()->height() / 2); }
  // Runs a change of size or range, then scrolls the remembered centre to the middle.
  template <typename Change>
  void Adjust(Change change) {
    // adjusting_ keeps the setValue calls below from being taken as a user scroll in
    // scrollContentsBy, which would overwrite centre_. setValue clamps to the range, so a centre
    // near an edge ends up off middle. For example, a 600 by 600 canvas in a 400 by 300 viewport
    // gives ranges 0 to 200 and 0 to 300; centre (300, 300) then yields values (100, 150).
    adjusting_ = true;
    change();
    const QPoint to = centre_ - Half();
    horizontalScrollBar()->setValue(to.x());
    verticalScrollBar()->setValue(to.y());
    adjusting_ = false;
    viewport()->update();
  }
  void UpdateRanges() {
    const QSize client = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, canvas_.width() - client.width()));
    verticalScrollBar()->setRange(0, std::max(0, canvas_.height() - client.height()));
    // An arrow click or a wheel notch moves a visible step; a page click most of a window.
    horizontalScrollBar()->setSingleStep(kLineStep);
    verticalScrollBar()->setSingleStep(kLineStep);
    // For example, a 400-pixel-wide viewport pages 380 pixels, while a 60-pixel one pages the
    // minimum of 50.
    horizontalScrollBar()->setPageStep(std::max(kMinPage, client.width() - kLineStep));
    verticalScrollBar()->setPageStep(std::max(kMinPage, client.height() - kLineStep));
  }

  static constexpr int kLineStep = 20;
  static constexpr int kMinPage = 50;
  CMapView* view_;
  QSize canvas_{100, 100};
  QPoint centre_{50, 50};
  bool adjusting_ = false;
};

CMapView::CMapView(ProgramCore& core, QWidget* parent) : CFeedView(core, parent) {
  (void)registered;
  // scale_, pixelsPerMetre_, centerFixed_ and fileName_ must be set before OnInitialUpdate calls
  // LoadMap.
  ReadSettings();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  statusBar_ = new MapStatusWidget(this);
  connect(statusBar_->clearButton(), &QPushButton::clicked, this, [this] { Clear(); });
  connect(statusBar_->centerButton(), &QPushButton::clicked, this, [this] { CenterOnLastFix(); });
  layout->addWidget(statusBar_);
  viewport_ = new MapViewport(this);
  layout->addWidget(viewport_, 1);
  canvasThrottle_ = std::make_unique<PaintThrottle>(viewport_->viewport());
  statusThrottle_ = std::make_unique<PaintThrottle>(statusBar_);
}

CMapView::~CMapView() = default;

QWidget* CMapView::canvasWidget() const {
  return viewport_->viewport();
}

QPoint CMapView::scrollPosition() const {
  return viewport_->Scroll();
}

QSize CMapView::DefaultFrameSize() const {
  // Wide enough for the status bar in the font in use.
  return QSize(std::max(520, statusBar_->minimumWidth() + 16), 460);
}

void CMapView::CenterOnLastFix() {
  if (!loaded_) return;
  // With no fix yet it centres on the canvas middle, where the map's 0, 0 metres fall, since X(0)
  // is cx and Y(0) is cy.
  viewport_->CenterOn(count_ > 0 ? trail_[last_] : QPoint(map_.canvas.cx, map_.canvas.cy));
}

void CMapView::ReadSettings() {
  DataSourceSettings settings;
  settings.LoadMapView(core_.context.profile);
  scale_ = settings.MapScale;
  // A scale that is not a number loads as 0; no map can be drawn at that.
  pixelsPerMetre_ = scale_ > 0 ? 1 / scale_ : 0;
  centerFixed_ = settings.MapCenterFixed;
  fileName_ = settings.MapFileName;
}

void CMapView::OnInitialUpdate() {
  setWindowTitle(kTitle);
  if (parentWidget()) parentWidget()->setWindowTitle(kTitle);
  // A 100 by 100 placeholder until LoadMap sets the map's own size.
  viewport_->SetCanvasSize(100, 100);
  LoadMap();
}

namespace {
// The shipped map lies beside the program in a build and in share/corvane when installed.
std::vector<std::string> MapDataDirs() {
  const std::string bin = QCoreApplication::applicationDirPath().toStdString();
  return {bin, bin + "/../share/corvane"};
}
}  // namespace

bool CMapView::LoadMap() {
  // Loops until a file opens. Each failure warns and offers the preferences dialog; on Save the
  // new settings are stored and their file name is tried. On Cancel, loaded_ becomes 0 and the
  // frame closes.
  for (;;) {
    std::ifstream in(LocateMapFile(fileName_, MapDataDirs()));
    if (in.is_open()) {
      map_ = ReadMapFile(in, pixelsPerMetre_);
      break;
    }
    core_.context.services.MessageBox("Map file could not be opened: " + fileName_,
                                      kBoxOk | kBoxIconExclamation);
    CMapPreferencesDialog dialog(core_.context.services, scale_, centerFixed_,
                                 QString::fromStdString(fileName_), this);
    // When execDialog is set, it runs the dialog in place of exec.
    const int result = execDialog ? execDialog(dialog) : dialog.exec();
    if (result != QDialog::Accepted) {
      loaded_ = 0;
      if (parentWidget()) parentWidget()->close();
      return false;
    }
    StoreSettings(dialog.scale(), dialog.centerFixed(), dialog.fileName());
  }
  // An extent that was missing or refused leaves no canvas. The images are emptied, so DrawCanvas
  // paints only window colour, and OnUpdate ignores records until a settings change loads a map.
  if (!map_.hasCanvas) {
    loaded_ = 0;
    pristine_ = working_ = QImage();
    if (!map_.error.empty())
      core_.context.services.MessageBox(map_.error, kBoxOk | kBoxIconExclamation);
    return false;
  }
  // The viewport gets the canvas size before it is centred, so the scroll ranges can reach the
  // centre.
  Render();
  const MapCanvasGeometry& g = map_.canvas;
  viewport_->SetCanvasSize(g.w, g.h);
  viewport_->CenterOn(QPoint(g.cx, g.cy));
  loaded_ = 1;
  return true;
}

void CMapView::Render() {
  const MapCanvasGeometry& g = map_.canvas;
  working_ = QImage(g.w, g.h, QImage::Format_RGB32);
  working_.fill(WindowColour());
  QPainter p(&working_);
  p.setPen(QPen(BlackColour(), 1));
  p.setBrush(WindowColour());
  // hollowBrush_ turns true at the first circle and stays true for the rest of the map; Plot reads
  // it to draw fix dots hollow or filled.
  hollowBrush_ = false;
  // A frame around the whole canvas.
  RectangleOutline(p, 0, 0, g.w, g.h);
  QPoint pen(0, 0);
  for (const MapRecord& r : map_.drawings) {
    switch (r.kind) {
      case MapRecordKind::kMove:
        pen = QPoint(g.X(r.v[0]), g.Y(r.v[1]));
        break;
      case MapRecordKind::kDraw: {
        const QPoint to(g.X(r.v[0]), g.Y(r.v[1]));
        p.drawLine(pen, to);
        pen = to;
        break;
      }
      // L leaves the pen at its end point, so a following D continues from there.
      case MapRecordKind::kLine: {
        const QPoint to(g.X(r.v[2]), g.Y(r.v[3]));
        p.drawLine(QPoint(g.X(r.v[0]), g.Y(r.v[1])), to);
        pen = to;
        break;
      }
      case MapRecordKind::kCircle: {
        p.setBrush(Qt::NoBrush);
        hollowBrush_ = true;
        const int x = g.X(r.v[0]), y = g.Y(r.v[1]), radius = g.Length(r.v[2]);
        Ellipse(p, x - radius, y - radius, x + radius, y + radius);
        break;
      }
      case MapRecordKind::kRectangle: {
        const int x = g.X(r.v[0]), y = g.Y(r.v[1]);
        RectangleOutline(p, x, y, g.Length(r.v[2]), g.Length(r.v[3]));
        // The pen moves to the rectangle's first corner, held inside the canvas.
        pen = QPoint(std::clamp(x, 0, g.w - 1), std::clamp(y, 0, g.h - 1));
        break;
      }
      default:
        break;
    }
  }
  p.end();
  // pristine_ keeps the bare map; Clear copies it back over working_ to wipe the fixes.
  pristine_ = working_.copy();
}

void CMapView::RectangleOutline(QPainter& p, int x, int y, int a, int b) const {
  const MapCanvasGeometry& g = map_.canvas;
  // Sums are done in long so x + a cannot overflow int. Each corner is clamped into the canvas, so
  // a rectangle that runs off the map is drawn along its edge.
  auto px = [&](long v) { return static_cast<int>(std::clamp<long>(v, 0, g.w - 1)); };
  auto py = [&](long v) { return static_cast<int>(std::clamp<long>(v, 0, g.h - 1)); };
  const QPoint corners[] = {{px(x), py(y)},
                            {px(static_cast<long>(x) + a), py(y)},
                            {px(static_cast<long>(x) + a), py(static_cast<long>(y) + b)},
                            {px(x), py(static_cast<long>(y) + b)},
                            {px(x), py(y)}};
  p.drawPolyline(corners, 5);
}

void CMapView::OnUpdate(int hint, const MessageRecord* record) {
  // A settings change reloads the map whether or not one was loaded; the trail is cleared only
  // when the new map loads.
  if (hint == kHintSettingsChanged) {
    ReadSettings();
    if (LoadMap()) Clear();
    viewport_->viewport()->update();
    return;
  }
  if (!loaded_) return;
  // A source that is opening starts from an empty trail on the bare map.
  if (hint == kHintSourceOpening) {
    Clear();
    return;
  }
  if (hint != kHintNewRecord || !record) return;
  switch (record->type) {
    case 2:
      ShowStatus(record->navigation);
      // Type 2 records set measuredShown_ in ShowStatus and join the trail.
      Plot(record->navigation, 2);
      break;
    case 1:
      // The truth record may come first; its time stands in until a measured one
      // arrives, so a position is never shown without one.
      if (!measuredShown_) ShowTime(record->navigation);
      Plot(record->navigation, 1);
      break;
    case 6: {
      char text[64];
      // %.20s takes at most 20 characters of the version text.
      std::snprintf(text, sizeof text, "Map View (SW Version: %.20s)",
                    record->softwareVersion.text);
      // The receiver repeats its version; a new title lays the frame out again.
      const QString title = QString::fromLatin1(text);
      if (title == windowTitle()) break;
      setWindowTitle(title);
      if (parentWidget()) parentWidget()->setWindowTitle(title);
      break;
    }
    default:
      break;
  }
}

void CMapView::SetField(int field, const char* text) {
  // Unchanged fields are left alone so that a steady solution repaints nothing; the
  // text is compared before any QString is made of it.
  if (shown_[field] == text) return;
  shown_[field] = text;
  statusThrottle_->Touch();
  statusBar_->field(field)->setText(QString::fromUtf8(text));
}

void CMapView::SetField(int field, const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  SetField(field, text);
}

void CMapView::ShowTime(const NavigationSection& n) {
  char text[16];
  // tow counts hundredths: 34567890 shows as 345678.90.
  SetField(MapStatusWidget::kTime, "%10.2f", n.tow / 100.0);
  std::snprintf(text, sizeof text, "%4d", n.week);
  SetField(MapStatusWidget::kWeek, text);
}

void CMapView::ShowStatus(const NavigationSection& n) {
  char text[64];
  measuredShown_ = true;
  ShowTime(n);
  SetField(MapStatusWidget::kFix, ValidationText(n.Mode2));
  // hdop is scaled by 0.2, so 12 shows "2.4".
  SetField(MapStatusWidget::kDop, "%-3.1f", n.hdop * 0.2);
  // Without the two suffixes of Mode2 bits 2 and 3.
  const uint8_t flags = static_cast<uint8_t>(n.Mode2 & ~0x0C);
  const int generation = core_.state.RxSoftwareGeneration;
  // The mode text is rebuilt only when Mode1, the masked flags or the software generation changes.
  if (modeShown_ != std::make_tuple(n.Mode1, flags, generation)) {
    modeShown_ = std::make_tuple(n.Mode1, flags, generation);
    SetField(MapStatusWidget::kMode, NavigationModeText(n.Mode1, flags, generation).c_str());
  }
  std::snprintf(text, sizeof text, "%d", n.satellitesInFix);
  SetField(MapStatusWidget::kCount, text);
  // At most kFixSatellites PRNs are listed, each followed by a space: 5, 12 and 30 give "5 12 30
  // ".
  const int shown = std::min<int>(n.satellitesInFix, kFixSatellites);
  size_t used = 0;
  text[0] = 0;
  for (int i = 0; i < shown; ++i)
    used += std::snprintf(text + used, sizeof text - used, "%d ", n.satellites[i]);
  SetField(MapStatusWidget::kSatellites, text);
}

void CMapView::Plot(const NavigationSection& n, int type) {
  const GeodeticPosition position = EcefToGeodetic(n.x, n.y, n.z);
  const double latitude = position.latitude * kDegreesPerRadian;
  const double longitude = position.longitude * kDegreesPerRadian;
  const NedMatrix ned = NedRotation(position.latitude, position.longitude);
  const double v[3] = {static_cast<double>(n.vx), static_cast<double>(n.vy),
                       static_cast<double>(n.vz)};
  // The velocity is rotated into north and east. Heading is clockwise from north and a negative
  // angle wraps: east -1 and north 0 give -90, shown as 270.
  const double north = ned[0][0] * v[0] + ned[0][1] * v[1] + ned[0][2] * v[2];
  const double east = ned[1][0] * v[0] + ned[1][1] * v[1] + ned[1][2] * v[2];
  double heading = std::atan2(east, north) * kDegreesPerRadian;
  if (heading < 0) heading += 360;
  // For example, north 40 and east 30 give 50, which times 0.125 is 6.25.
  const double speed = 0.125 * std::sqrt(north * north + east * east);
  int px = 0, py = 0;
  map_.canvas.PlotPoint(latitude, longitude, map_.originLatitude, map_.originLongitude, &px, &py);

  SetField(MapStatusWidget::kLatitude, "%9.5f", latitude);
  SetField(MapStatusWidget::kLongitude, "%9.5f", longitude);
  SetField(MapStatusWidget::kAltitude, "%.0f", position.height);
  SetField(MapStatusWidget::kHeading, "%.0f\u00b0", heading);
  SetField(MapStatusWidget::kSpeed, "%.3f", speed);

  QPainter p(&working_);
  // Type 1 fixes go straight into working_ as a red dot 3 pixels wide; they never join the trail
  // and stay until Clear.
  if (type == 1) {
    p.setPen(QPen(RedColour(), 1));
    if (hollowBrush_) {
      p.setBrush(Qt::NoBrush);
    } else {
      p.setBrush(WindowColour());
    }
    Ellipse(p, px - 2, py - 2, px + 2, py + 2);
    return;
  }
  const bool firstFix = count_ == 0;
  // next_ is the slot to write, last_ the newest fix and oldest_ the first slot drawn.
  trail_[next_] = QPoint(px, py);
  last_ = next_;
  next_ = (next_ + 1) % kTrailLength;
  if (count_ < kTrailLength) ++count_;
  p.setBrush(hollowBrush_ ? QBrush(Qt::NoBrush) : QBrush(WindowColour()));
  for (int k = 0; k < count_; ++k) {
    const QPoint& at = trail_[(oldest_ + k) % kTrailLength];
    // The index puts the newest dot on the last colour: with count_ 3 the dots take the last three
    // colours, oldest first.
    p.setPen(QPen(kTrailColours[kTrailLength - count_ + k], 1));
    Ellipse(p, at.x() - 1, at.y() - 1, at.x() + 1, at.y() + 1);
  }
  // Once the trail is full, oldest_ moves on after drawing, to the slot the next fix overwrites.
  if (count_ == kTrailLength) oldest_ = (oldest_ + 1) % kTrailLength;
  p.end();
  if (centerFixed_) {
    // With center fixed, DrawCanvas shifts the image to the newest fix, so the whole viewport
    // repaints.
    canvasThrottle_->Update(viewport_->viewport()->rect());
    return;
  }
  // The first fix after loading or clearing is brought into view; later ones leave
  // the window where the user put it.
  if (firstFix) {
    viewport_->CenterOn(trail_[last_]);
    return;
  }
  // The canvas stays where it is: only the trail's dots need repainting.
  const QPoint scroll = viewport_->Scroll();
  QRect dirty;
  // Slots 0 to count_-1 are exactly the filled ones. Each dot's 5 by 5 box, in viewport
  // coordinates, covers its 3-pixel ellipse.
  for (int k = 0; k < count_; ++k) dirty |= QRect(trail_[k] - scroll - QPoint(2, 2), QSize(5, 5));
  canvasThrottle_->Update(dirty);
}

void CMapView::Clear() {
  if (!pristine_.isNull()) working_ = pristine_.copy();
  // last_ keeps its value; count_ 0 keeps CenterOnLastFix and DrawCanvas from using it.
  next_ = oldest_ = count_ = 0;
  viewport_->viewport()->update();
}

void CMapView::DrawCanvas(QPainter& p, const QSize& client, const QPoint& scroll) const {
  const int W = client.width(), H = client.height();
  if (working_.isNull()) {
    p.fillRect(QRect(QPoint(0, 0), client), WindowColour());
    return;
  }
  QPoint source = scroll;
  // Center fixed puts the newest fix in the window's middle: a fix at (500, 400) in a 400 by 300
  // window starts the copy at (300, 250).
  if (centerFixed_ && count_ > 0) {
    p.fillRect(QRect(QPoint(0, 0), client), WindowColour());
    const QPoint q = trail_[last_];
    source = QPoint(q.x() - W / 2, q.y() - H / 2);
  } else if (W > working_.width() || H > working_.height()) {
    // Room around a small map is window colour, not what was there before.
    p.fillRect(QRect(QPoint(0, 0), client), WindowColour());
  }
  // The copied size stops at the image's right and bottom edges; nothing is drawn when the source
  // starts past them.
  const int w = std::min(W, working_.width() - source.x());
  const int h = std::min(H, working_.height() - source.y());
  if (w <= 0 || h <= 0) return;
  // Only the block that is due for repainting is copied.
  const QRect block = QRect(0, 0, w, h) & p.clipBoundingRect().toAlignedRect();
  if (p.hasClipping() && block.isEmpty()) return;
  const QRect target = p.hasClipping() ? block : QRect(0, 0, w, h);
  p.drawImage(target, working_, target.translated(source));
}

void CMapView::StoreSettings(double scale, int centerFixed, const QString& fileName) {
  DataSourceSettings settings;
  // The profile is loaded first so its other map-view settings are saved back unchanged.
  settings.LoadMapView(core_.context.profile);
  settings.MapScale = scale;
  settings.MapCenterFixed = centerFixed;
  settings.MapFileName = fileName.toStdString();
  settings.SaveMapView(core_.context.profile);
  scale_ = scale;
  // Both callers pass a scale the dialog has already held to 0.25 through 10000, so the divisor is
  // positive.
  pixelsPerMetre_ = 1 / scale;
  centerFixed_ = centerFixed;
  fileName_ = settings.MapFileName;
}

void CMapView::OpenPreferences() {
  CMapPreferencesDialog dialog(core_.context.services, scale_, centerFixed_,
                               QString::fromStdString(fileName_), this);
  const int result = execDialog ? execDialog(dialog) : dialog.exec();
  if (result != QDialog::Accepted) return;
  StoreSettings(dialog.scale(), dialog.centerFixed(), dialog.fileName());
  // Re-reads the stored settings and reloads the map at the new scale.
  OnUpdate(kHintSettingsChanged, nullptr);
}

void CMapView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) OpenPreferences();
}

void CMapView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) OpenPreferences();
}
