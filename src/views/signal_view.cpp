#include "views/signal_view.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "document/data_source_settings.h"
#include "feeds/program_core.h"
#include "views/named_font.h"
#include "views/signal_view_colours.h"
#include "views/view_registry.h"

namespace {

const bool registered = RegisterViewTemplate(
    kSignalView, {CSignalView::kTitle, [](ProgramCore& core, QWidget* parent) -> CFeedView* {
                    return new CSignalView(core, parent);
                  }});

constexpr int kTextLeft = 5;
constexpr int kDivisions = 50;
constexpr int kHeaderTop = 30;
// How many cells the graph scrolls before it is copied back to its bitmap's left edge.
constexpr int kSpareCells = 24;
constexpr int kColumnWidth = (CSignalView::kGraphLeft - kTextLeft) / CSignalView::kTextColumns;

// The system window colour of the platform's views.
QColor WindowColour() {
  return QColor(255, 255, 255);
}

// Pixel work on RGB32 images, clipped to the image. The graph updates use these
// instead of a painter: ten bars, a fill and two copies per channel.
void FillPixels(QImage& image, QRect r, QRgb colour) {
  r &= image.rect();
  if (r.isEmpty()) return;
  const qsizetype stride = image.bytesPerLine();
  uchar* line = image.bits() + r.top() * stride + r.left() * sizeof(QRgb);
  for (int y = r.top(); y <= r.bottom(); ++y, line += stride)
    std::fill_n(reinterpret_cast<QRgb*>(line), r.width(), colour);
}

void VerticalLine(QImage& image, int x, int y0, int y1, QRgb colour) {
  if (y0 > y1) std::swap(y0, y1);
  y0 = std::max(y0, 0);
  y1 = std::min(y1, image.height() - 1);
  if (x < 0 || x >= image.width() || y0 > y1) return;
  const qsizetype stride = image.bytesPerLine();
  uchar* pixel = image.bits() + y0 * stride + x * sizeof(QRgb);
  for (int y = y0; y <= y1; ++y, pixel += stride) *reinterpret_cast<QRgb*>(pixel) = colour;
}

void CopyPixels(QImage& to, QPoint at, const QImage& from, QRect source) {
  QRect target(at, source.size());
  const QRect clipped = target & to.rect();
  source.translate(clipped.topLeft() - target.topLeft());
  source.setSize(clipped.size());
  source &= from.rect();
  if (source.isEmpty()) return;
  const qsizetype inStride = from.bytesPerLine();
  const qsizetype outStride = to.bytesPerLine();
  const uchar* in = from.constBits() + source.top() * inStride + source.left() * sizeof(QRgb);
  uchar* out = to.bits() + clipped.top() * outStride + clipped.left() * sizeof(QRgb);
  for (int y = 0; y < source.height(); ++y, in += inStride, out += outStride)
    std::memcpy(out, in, sizeof(QRgb) * source.width());
}

}  // namespace

// Each character drawn once per colour on a white cell, then copied: the channel texts
// change every update, and shaping them anew each time costs more than everything else.
// Cells are opaque and placed one after another; trailing blanks, being white cells,
// become one fill.
class SignalTextStamps {
 public:
  explicit SignalTextStamps(const QFont& font)
      : font_(font), metrics_(font), height_(metrics_.height()) {
    for (int c = 0; c < 256; ++c) {
      const QString text(QChar::fromLatin1(static_cast<char>(c)));
      advance_[c] = std::max(1, metrics_.horizontalAdvance(text));
    }
  }

  int height() const { return height_; }
  int Advance(unsigned char c) const { return advance_[c]; }

  // Draws `text` opaque, its top-left at (x, y), nothing at or right of `limit`;
  // returns the area drawn.
  QRect Draw(QImage& image, int x, int y, const char* text, QRgb colour, int limit) {
    const size_t length = std::strlen(text);
    size_t visible = length;
    while (visible > 0 && text[visible - 1] == ' ') --visible;
    const int left = x;
    std::vector<QImage>& set = Stamps(colour);
    for (size_t i = 0; i < visible && x < limit; ++i) {
      const QImage& stamp = Stamp(set, static_cast<unsigned char>(text[i]), colour);
      CopyPixels(image, QPoint(x, y), stamp,
                 QRect(0, 0, std::min(stamp.width(), limit - x), height_));
      x += stamp.width();
    }
    const int right = std::min(x + static_cast<int>(length - visible) * Advance(' '), limit);
    if (right > x) FillPixels(image, QRect(x, y, right - x, height()), WhiteColour().rgb());
    return QRect(left, y, std::min(std::max(x, right), limit) - left, height());
  }

 private:
  std::vector<QImage>& Stamps(QRgb colour) {
    auto& set = stamps_[colour & 0xFFFFFF];
    if (set.empty()) set.resize(256);
    return set;
  }

  const QImage& Stamp(std::vector<QImage>& set, unsigned char c, QRgb colour) {
    QImage& stamp = set[c];
    if (stamp.isNull()) {
      const QString text(QChar::fromLatin1(static_cast<char>(c)));
      stamp = QImage(advance_[c], height_, QImage::Format_RGB32);
      stamp.fill(WhiteColour());
      QPainter p(&stamp);
      p.setFont(font_);
      p.setPen(QColor::fromRgb(colour));
      p.drawText(0, metrics_.ascent(), text);
    }
    return stamp;
  }

  QFont font_;
  QFontMetrics metrics_;
  int height_;
  int advance_[256];
  std::map<QRgb, std::vector<QImage>> stamps_;
};

struct CSignalView::Strip {
  int top = 0, bottom = 0, right = 0;
  int step = 0;
  int graphWidth = 0;
  int graphRight = 0;
  int secondWidth = 0;
  int height = 0;
  int valueMode = 0;
  int minimum = 15, maximum = 50;
  int lastY = 0;
  int graphStyle = 0;  // 0 bar, 1 line
  // The graph, kSpareCells cells wider than shown; it starts at `origin`.
  QImage bitmap;
  int origin = 0;
  // The texts on screen, so that an unchanged row is not drawn again.
  char text[kTextColumns][24] = {};
  int value[kTextColumns] = {};
  QRgb textColour = 0;
  // Where the row's texts end on screen.
  int textRight = 0;
  // Blanked since it was laid out or last drew a satellite.
  bool blank = false;
  // Texts changed since they were last drawn.
  bool textsPending = false;

  bool HasGraph() const {
    return !bitmap.isNull() && graphWidth > 0 && height > 2 && secondWidth > 1;
  }
};

CSignalView::CSignalView(ProgramCore& core, QWidget* parent)
    : CFeedView(core, parent), strips_(new Strip[kStrips]) {
  (void)registered;
  setAttribute(Qt::WA_OpaquePaintEvent);
  ReadGraphStyle();
}

CSignalView::~CSignalView() = default;

void CSignalView::ReadGraphStyle() {
  DataSourceSettings settings;
  settings.LoadSignalView(core_.context.profile);
  for (int i = 0; i < kStrips; ++i) strips_[i].graphStyle = settings.SignalGraphType;
}

void CSignalView::OnInitialUpdate() {
  // The samples are the receiver's C/No whatever else feeds the document: truth pairing
  // adds reference positions, not signal powers, so it keeps the C/No scale.
  valueMode_ = 2;
  trackerPending_ = 0;
  setWindowTitle(kTitle);
  if (parentWidget()) parentWidget()->setWindowTitle(kTitle);
}

void CSignalView::OnUpdate(int hint, const MessageRecord* record) {
  switch (hint) {
    case kHintNewRecord:
      if (!record) return;
      // A reference navigation record (type 1, simulator truth) has no fix list of the
      // receiver's: it must not colour the channels nor use up the tracker section that
      // waits for the measured fix after it.
      if (record->type == 3 || record->type == 4 || record->type == 23) {
        OnTracker(record->tracker);
      } else if (record->type == 2) {
        OnNavigation(record->navigation);
      }
      break;
    case kHintSettingsChanged:
      ReadGraphStyle();
      break;
    case kHintSourceOpening:
      Layout();
      update();
      break;
    default:
      break;
  }
}

void CSignalView::OnTracker(const TrackerSection& tracker) {
  tracker_ = tracker;
  trackerPending_ = 1;
  for (int i = 0; i < kStrips; ++i) {
    const TrackerChannel& slot = tracker_.channels[i];
    if (!(slot.state & 0x0100)) continue;
    if (slot.satellite != 0) {
      DrawChannel(i, RedColour(), slot);
    } else {
      BlankChannel(i);
    }
  }
}

void CSignalView::OnNavigation(const NavigationSection& navigation) {
  navigation_ = navigation;
  if (!trackerPending_) return;
  trackerPending_ = 0;
  const int used = std::min<int>(navigation_.satellitesInFix, kFixSatellites);
  for (int i = 0; i < kStrips; ++i) {
    const TrackerChannel& slot = tracker_.channels[i];
    if (slot.satellite == 0) {
      BlankChannel(i);
      continue;
    }
    bool inFix = false;
    for (int k = 0; k < used && !inFix; ++k) inFix = navigation_.satellites[k] == slot.satellite;
    QColor colour;
    if (inFix) {
      colour = GreenColour();
    } else if (slot.satellite > 32 && (navigation_.Mode1 & 0x80)) {
      colour = CyanColour();
    } else if (slot.AverageCNo != 0) {
      colour = BlueColour();
    } else {
      colour = RedColour();
    }
    DrawChannel(i, colour, slot);
  }
}

void CSignalView::Layout() {
  const int w = width();
  const int h = height();
  screen_ = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
  screen_.fill(WindowColour());
  const int pitch = (h - kHeaderTop) / kStrips;
  for (int i = 0; i < kStrips; ++i) {
    const int top = kHeaderTop + i * pitch;
    LayoutStrip(strips_[i], i, top, w - 5, top + pitch - 5);
  }
  // The right edge of the text area: twice column 4's x minus column 3's.
  if (parentWidget()) parentWidget()->setMinimumWidth(kMinTrackWidth);
}

void CSignalView::LayoutStrip(Strip& s, int index, int top, int right, int bottom) {
  s.top = top;
  s.bottom = bottom;
  s.right = right;
  s.step = (right - kGraphLeft - 25) / kDivisions;
  s.graphWidth = kDivisions * s.step + 2;
  s.graphRight = kGraphLeft + s.graphWidth;
  s.secondWidth = 10 * s.step + 1;
  s.height = bottom - top + 1;
  s.valueMode = valueMode_;
  s.minimum = s.valueMode == 1 ? -190 : 15;
  s.maximum = s.valueMode == 1 ? -160 : 50;
  s.lastY = s.height - 2;
  s.blank = false;
  s.textsPending = false;
  for (int k = 0; k < kTextColumns; ++k) s.text[k][0] = 0;
  s.textRight = 0;
  if (index == 0) PlaceHeaderLabels(s);

  s.bitmap = QImage();
  s.origin = 0;
  if (s.graphWidth > 0 && s.height > 0) {
    s.bitmap = QImage(s.graphWidth + kSpareCells * 10 * s.step, s.height, QImage::Format_RGB32);
    s.bitmap.fill(WindowColour());
    QPainter p(&s.bitmap);
    p.setPen(BlackColour());
    p.setBrush(WhiteColour());
    // Neighbouring cells share their border line.
    for (int k = 0; k < 5; ++k) {
      const int left = k * 10 * s.step;
      const int cellRight = (k + 1) * 10 * s.step + 1;
      p.drawRect(QRect(left, 0, cellRight - 1 - left, s.height - 2));
    }
  }

  QPainter view(&screen_);
  const int fontHeight = std::min(s.height / 3, 15);
  if (fontHeight > 0) {
    const QFont font = NamedPixelFont("Arial", fontHeight, QFont::Normal);
    view.setFont(font);
    view.setPen(BlackColour());
    const QFontMetrics metrics(font);
    char text[16];
    std::snprintf(text, sizeof text, "%d", s.maximum);
    view.drawText(s.graphRight, top + metrics.ascent(), QString::fromLatin1(text));
    std::snprintf(text, sizeof text, "%d", s.minimum);
    view.drawText(s.graphRight, bottom - fontHeight + metrics.ascent(), QString::fromLatin1(text));
  }
  if (!s.bitmap.isNull()) view.drawImage(kGraphLeft, top, s.bitmap, 0, 0, s.graphWidth, s.height);
}

void CSignalView::PlaceHeaderLabels(const Strip& s) {
  struct Label {
    QString text;
    QRect rect;
    Qt::Alignment align;
  };
  auto column = [&](int k) {
    const int left = kTextLeft + k * (kGraphLeft - kTextLeft) / kTextColumns;
    const int right = kTextLeft + (k + 1) * (kGraphLeft - kTextLeft) / kTextColumns;
    return QRect(QPoint(left, s.top - 20), QPoint(right - 1, s.top - 1));
  };
  auto cell = [&](int k) {
    const int left = kGraphLeft + k * 10 * s.step;
    const int right = kGraphLeft + (k + 1) * 10 * s.step + 1;
    return QRect(QPoint(left, s.top - 20), QPoint(right - 1, s.top - 1));
  };
  Label labels[12];
  const char* heads[] = {"SV", "St", "Az", "El", "C/No"};
  for (int k = 0; k < kTextColumns; ++k) labels[k] = {heads[k], column(k), Qt::AlignLeft};
  labels[4].rect.setLeft(labels[4].rect.left() - kColumnWidth / 4);
  labels[6] = {QString::asprintf("%d sec", -5), cell(0), Qt::AlignLeft};
  for (int n = 7; n <= 10; ++n) {
    QRect r = cell(n - 6);
    const int left = r.left(), right = r.right() + 1;
    r.setRight(right - 2 * (right - left) / 3 - 1);
    labels[n] = {QString::asprintf("%d", n - 11), r, Qt::AlignLeft};
  }
  QRect last = cell(4);
  last.setLeft(last.left() + (last.right() + 1 - last.left()) / 3);
  labels[11] = {"0", last, Qt::AlignRight};
  for (int n = 0; n < 12; ++n) {
    if (labels[n].text.isEmpty()) continue;
    if (!labels_[n]) {
      labels_[n] = new QLabel(labels[n].text, this);
      labels_[n]->setObjectName(QString("header%1").arg(n));
      labels_[n]->setAlignment(labels[n].align | Qt::AlignVCenter);
      labels_[n]->setAutoFillBackground(true);
      labels_[n]->show();
    }
    labels_[n]->setGeometry(labels[n].rect);
  }
}

void CSignalView::DrawChannel(int index, const QColor& colour, const TrackerChannel& slot) {
  Strip& s = strips_[index];
  if (screen_.isNull() || screen_.size() != size()) Layout();
  s.blank = false;

  static const char* const kFormats[kTextColumns] = {"%3d       ", "%02X       ", "%-9d ", "%-9d ",
                                                     "%02d "};
  const int values[kTextColumns] = {slot.satellite, slot.state,
                                    static_cast<int>(slot.azimuth * 1.5),
                                    static_cast<int>(slot.elevation * 0.5), slot.AverageCNo};
  bool changed = s.textColour != colour.rgb() || !s.text[0][0];
  for (int k = 0; k < kTextColumns; ++k) {
    if (s.text[k][0] && s.value[k] == values[k]) continue;
    char text[sizeof s.text[k]];
    std::snprintf(text, sizeof text, kFormats[k], values[k]);
    changed = changed || std::strcmp(text, s.text[k]) != 0;
    std::memcpy(s.text[k], text, sizeof text);
    s.value[k] = values[k];
  }
  s.textColour = colour.rgb();
  QRect dirty;
  if (changed) {
    // Texts show only their latest state: they are drawn when the view is painted.
    s.textsPending = true;
    dirty = TextBand(s);
  }

  if (s.HasGraph()) {
    const int step = s.step;
    ScrollGraph(s);
    const int origin = s.origin;
    const QRgb pen = colour.rgb();
    std::unique_ptr<QPainter> p;
    if (s.graphStyle != 0) {
      p = std::make_unique<QPainter>(&s.bitmap);
      p->translate(origin, 0);
      p->setPen(QPen(colour, 1));
    }
    int x = 40 * step + 1 + step / 2;
    for (int n = 0; n < 10; ++n) {
      int v = slot.cno[n];
      if (s.valueMode == 1) v -= 255;
      const double scaled =
          static_cast<double>(v - s.minimum) / (s.maximum - s.minimum) * (s.height - 4);
      const int y = s.height - static_cast<int>(scaled) - 3;
      if (s.graphStyle == 0) {
        VerticalLine(s.bitmap, origin + x, s.height - 3, y, pen);
      } else {
        p->drawLine(x - step, s.lastY, x, y);
      }
      s.lastY = y;
      x += step;
    }
    p.reset();
    // The window shows these rows straight from the bitmap.
    dirty |= GraphArea(s);
  }
  throttle_.Update(dirty);
}

void CSignalView::ScrollGraph(Strip& s) {
  // The graph moves one grid cell to the left, the grid lines staying where they are,
  // and the newest cell is whitened. The bitmap is wider than the graph: moving the
  // graph's origin one cell to the right moves every sample at once, and the columns
  // that must not move are put back. The whole graph is copied back to the bitmap's
  // left edge only when the origin reaches the right one.
  const int cell = 10 * s.step;
  const int width = s.graphWidth;  // the grid's 50 steps and two columns
  const int rows = s.height - 3;
  const qsizetype stride = s.bitmap.bytesPerLine();
  auto row = [&](int y) { return reinterpret_cast<QRgb*>(s.bitmap.bits() + y * stride); };
  if (s.origin + cell + width > s.bitmap.width()) {
    for (int y = 0; y < s.height; ++y)
      std::memmove(row(y), row(y) + s.origin, sizeof(QRgb) * width);
    s.origin = 0;
  }
  const int from = s.origin;
  const int to = from + cell;
  const int newest = 4 * cell + 2;
  const int newestWidth = cell - 2;
  if (static_cast<int>(whiteRow_.size()) < newestWidth)
    whiteRow_.assign(newestWidth, WhiteColour().rgb());
  for (int y = 0; y < s.height; ++y) {
    QRgb* pixels = row(y);
    if (y < 1 || y > rows) {
      // The grid's top and bottom lines and what lies below them stay.
      std::memmove(pixels + to, pixels + from, sizeof(QRgb) * width);
      continue;
    }
    // The left border stays, and so do the right border and the column after it.
    pixels[to] = pixels[from];
    pixels[to + width - 2] = pixels[from + width - 2];
    pixels[to + width - 1] = pixels[from + width - 1];
    std::memcpy(pixels + to + newest, whiteRow_.data(), sizeof(QRgb) * newestWidth);
  }
  s.origin = to;
}

void CSignalView::BlankChannel(int index) {
  // Five white passes push every old sample out and cover the old texts. Five more
  // would leave every pixel as it is: an idle channel stays blank for free.
  Strip& s = strips_[index];
  if (s.blank && !screen_.isNull() && screen_.size() == size()) return;
  TrackerChannel blank{};
  for (int i = 0; i < 5; ++i) DrawChannel(index, WhiteColour(), blank);
  s.blank = true;
}

SignalTextStamps& CSignalView::Stamps() {
  if (!stamps_) stamps_ = std::make_unique<SignalTextStamps>(font());
  return *stamps_;
}

bool CSignalView::RowsOverlap() {
  return strips_[1].top - strips_[0].top < Stamps().height();
}

QRect CSignalView::TextBand(const Strip& s) {
  // Overlapping rows are all drawn again together.
  if (RowsOverlap()) return QRect(0, 0, kGraphLeft, height());
  return QRect(0, s.top, kGraphLeft, Stamps().height());
}

void CSignalView::DrawPendingTexts() {
  bool any = false;
  for (int i = 0; i < kStrips; ++i) any = any || strips_[i].textsPending;
  if (!any) return;
  if (RowsOverlap()) {
    DrawAllRowTexts();
  } else {
    for (int i = 0; i < kStrips; ++i)
      if (strips_[i].textsPending) DrawRowTexts(strips_[i]);
  }
  for (int i = 0; i < kStrips; ++i) strips_[i].textsPending = false;
}

void CSignalView::DrawAllRowTexts() {
  // The trailing blanks of one column overwrite the start of the next, so a row is
  // always drawn whole, left to right, on white. Rows taller than the strip pitch
  // overlap: all are whitened first, then drawn top to bottom.
  const int textHeight = Stamps().height();
  for (int i = 0; i < kStrips; ++i) {
    Strip& s = strips_[i];
    const QRect old(kTextLeft, s.top, s.textRight - kTextLeft, textHeight);
    if (!old.isEmpty()) FillPixels(screen_, old, WindowColour().rgb());
  }
  for (int i = 0; i < kStrips; ++i) {
    Strip& s = strips_[i];
    s.textRight = 0;
    if (!s.text[0][0]) continue;
    for (int k = 0; k < kTextColumns; ++k) {
      const int x = kTextLeft + k * kColumnWidth;
      const QRect drawn = stamps_->Draw(screen_, x, s.top, s.text[k], s.textColour, kGraphLeft);
      s.textRight = std::max(s.textRight, drawn.right() + 1);
    }
  }
}

void CSignalView::DrawRowTexts(Strip& s) {
  // The texts are opaque: only what they leave uncovered of the old row is whitened,
  // which gives the same pixels as whitening the old row first.
  const int textHeight = Stamps().height();
  const int oldRight = s.textRight;
  int covered = kTextLeft;
  s.textRight = 0;
  if (s.text[0][0]) {
    for (int k = 0; k < kTextColumns; ++k) {
      const int x = kTextLeft + k * kColumnWidth;
      const int gapRight = std::min(x, oldRight);
      if (gapRight > covered)
        FillPixels(screen_, QRect(covered, s.top, gapRight - covered, textHeight),
                   WindowColour().rgb());
      const QRect drawn = stamps_->Draw(screen_, x, s.top, s.text[k], s.textColour, kGraphLeft);
      s.textRight = std::max(s.textRight, drawn.right() + 1);
      covered = std::max(covered, drawn.right() + 1);
    }
  }
  if (oldRight > covered)
    FillPixels(screen_, QRect(covered, s.top, oldRight - covered, textHeight),
               WindowColour().rgb());
}

void CSignalView::paintEvent(QPaintEvent* event) {
  if (screen_.isNull() || screen_.size() != size()) Layout();
  DrawPendingTexts();
  QPainter p(this);
  // Only the parts that changed: their bounding box may span the whole window.
  for (const QRect& r : event->region()) {
    p.drawImage(r, screen_, r);
    for (int i = 0; i < kStrips; ++i) {
      const Strip& s = strips_[i];
      if (!s.HasGraph()) continue;
      const QRect part = r & GraphArea(s);
      if (!part.isEmpty())
        p.drawImage(part, s.bitmap, part.translated(s.origin - kGraphLeft, -s.top));
    }
  }
}

QRect CSignalView::GraphArea(const Strip& s) {
  return QRect(kGraphLeft, s.top + 1, s.graphWidth, s.height - 3);
}

void CSignalView::resizeEvent(QResizeEvent*) {
  // A hidden widget gets its resize event late, possibly after updates drew at this size.
  if (screen_.size() != size()) Layout();
}

void CSignalView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && openPreferences) openPreferences();
}

void CSignalView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton && openPreferences) openPreferences();
}

QString CSignalView::ColumnText(int strip, int column) const {
  if (strip < 0 || strip >= kStrips || column < 0 || column >= kTextColumns) return QString();
  return QString::fromLatin1(strips_[strip].text[column]);
}

int CSignalView::StripTop(int strip) const {
  return strips_[strip].top;
}
int CSignalView::StripHeight(int strip) const {
  return strips_[strip].height;
}
int CSignalView::StripStep(int strip) const {
  return strips_[strip].step;
}
int CSignalView::GraphWidth(int strip) const {
  return strips_[strip].graphWidth;
}
