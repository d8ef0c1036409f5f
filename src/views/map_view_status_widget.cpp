#include "views/map_view_status_widget.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <set>
#include <string>

#include "protocol/mode_text.h"
#include "views/dialog_units.h"
#include "views/named_font.h"

namespace {

// Template of 273 x 60 dialog units. Cells of a column share one x and one width;
// columns of a group run left to right, each after the one before it.
struct Cell {
  int group, column;
  int field;         // -1 for a fixed label or a button
  const char* text;  // fixed labels and buttons
  int x, y, w, h;
  bool right;
};

constexpr int kLabel = -1;
constexpr int kButton = -2;
constexpr int kTemplateWidth = 273;
constexpr int kTemplateHeight = 60;

using F = MapStatusWidget;
const Cell kCells[] = {
    {0, 0, kButton, "Clear", 1, 0, 36, 16, false},
    {0, 1, kButton, "Center", 38, 0, 36, 16, false},
    {0, 2, kLabel, "GPS Time:", 62, 10, 35, 8, false},
    {0, 3, F::kTime, "", 98, 10, 40, 8, true},
    {0, 4, kLabel, "Week:", 148, 10, 25, 8, false},
    {0, 5, F::kWeek, "", 169, 10, 24, 8, true},
    {1, 0, kLabel, "Mode:", 2, 20, 22, 8, false},
    {1, 0, kLabel, "DOP:", 2, 30, 23, 8, false},
    {1, 0, kLabel, "Fix:", 2, 40, 16, 8, false},
    {1, 1, F::kMode, "", 25, 20, 89, 8, false},
    {1, 1, F::kDop, "", 25, 30, 16, 8, false},
    {1, 1, F::kFix, "", 25, 40, 50, 7, false},
    {1, 2, kLabel, "Lat:", 115, 20, 16, 8, false},
    {1, 2, kLabel, "Lon:", 115, 30, 16, 8, false},
    {1, 2, kLabel, "Alt:", 115, 40, 16, 8, false},
    {1, 3, F::kLatitude, "", 132, 20, 39, 8, true},
    {1, 3, F::kLongitude, "", 132, 30, 39, 8, true},
    {1, 3, F::kAltitude, "", 144, 40, 27, 8, true},
    {1, 4, kLabel, "Hdg: \u00b1", 181, 20, 19, 8, false},
    {1, 4, kLabel, "Vel:", 181, 30, 14, 8, false},
    {1, 5, F::kHeading, "", 199, 20, 27, 8, true},
    {1, 5, F::kSpeed, "", 198, 30, 28, 8, true},
    {2, 0, F::kCount, "", 2, 50, 10, 8, false},
    {2, 1, kLabel, "SVs Used in Fix:", 12, 50, 55, 8, false},
    {2, 2, F::kSatellites, "", 68, 50, 126, 8, false},
};
constexpr int kGroups = 3;

const char* const kFieldNames[] = {"time",      "week",     "fix",        "dop",
                                   "mode",      "count",    "satellites", "latitude",
                                   "longitude", "altitude", "heading",    "speed"};

// Every text the mode field can show: fix types of both software generations with
// their suffixes.
const std::set<std::string>& ModeTexts() {
  static const std::set<std::string> texts = [] {
    std::set<std::string> all;
    for (int generation : {0, 2})
      for (int mode1 = 0; mode1 < 256; ++mode1)
        for (int sensor = 0; sensor < 2; ++sensor)
          all.insert(NavigationModeText(static_cast<uint8_t>(mode1), static_cast<uint8_t>(sensor),
                                        generation));
    return all;
  }();
  return texts;
}

// The largest values the record's fields can carry, in the fields' formats: time of
// week up to 2^32 - 1 hundredths, week up to 65535, HDOP 255 x 0.2, a count and 12
// satellite numbers up to 255, a height from ECEF metres up to 2^31 on each axis,
// and a speed from three 16-bit velocities in eighths of a metre per second.
QStringList Candidates(int field) {
  switch (field) {
    case F::kTime:
      return {"42949672.95"};
    case F::kWeek:
      return {"65535"};
    case F::kFix:
      return {"Validated", "Unvalidated"};
    case F::kDop:
      return {"51.0"};
    case F::kMode: {
      QStringList all;
      for (const std::string& text : ModeTexts()) all << QString::fromStdString(text);
      return all;
    }
    case F::kCount:
      return {"255"};
    case F::kSatellites:
      return {QString("255 ").repeated(12)};
    case F::kLatitude:
      return {"-90.00000"};
    case F::kLongitude:
      return {"-180.00000"};
    case F::kAltitude:
      return {"-3719550787"};
    case F::kHeading:
      return {QString::fromUtf8("360\u00b0")};
    case F::kSpeed:
      return {"7094.460"};
    default:
      return {};
  }
}

}  // namespace

QString MapStatusWidget::WidestText(int field, const QFontMetrics& metrics) {
  QChar widestDigit('0');
  for (char c = '1'; c <= '9'; ++c)
    if (metrics.horizontalAdvance(QChar(c)) > metrics.horizontalAdvance(widestDigit))
      widestDigit = QChar(c);
  QString widest;
  for (QString text : Candidates(field)) {
    for (QChar& c : text)
      if (c.isDigit()) c = widestDigit;
    if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(widest)) widest = text;
  }
  return widest;
}

MapStatusWidget::MapStatusWidget(QWidget* parent) : QWidget(parent) {
  setObjectName("statusBar");
  setFont(NamedFont("MS Sans Serif", 8));
  for (const Cell& cell : kCells) {
    if (cell.field == kButton) {
      auto* button = new QPushButton(cell.text, this);
      (cell.column == 0 ? clear_ : center_) = button;
      button->setObjectName(cell.column == 0 ? "clear" : "center");
      continue;
    }
    auto* label = new QLabel(QString::fromUtf8(cell.text), this);
    label->setAlignment((cell.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (cell.field == kLabel) {
      fixedLabels_ << label;
    } else {
      label->setObjectName(kFieldNames[cell.field]);
      fields_[cell.field] = label;
    }
  }
  built_ = true;
  LayOut();
}

void MapStatusWidget::changeEvent(QEvent* event) {
  if (built_ && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
    LayOut();
  QWidget::changeEvent(event);
}

void MapStatusWidget::LayOut() {
  const DialogUnits du(*this);
  const QFontMetrics metrics(font());
  const int gap = std::max(2, du.Size(1, 0).width());
  // What a cell needs across to show its widest text whole.
  auto needed = [&](const Cell& cell, QWidget* widget) {
    if (cell.field == kButton) {
      // The text and the button's frame; the style's customary minimum width is left
      // out, the template's width is the minimum here.
      const QStyle* style = widget->style();
      return metrics.horizontalAdvance(cell.text) + style->pixelMetric(QStyle::PM_ButtonMargin) +
             2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth);
    }
    const QString text =
        cell.field == kLabel ? QString::fromUtf8(cell.text) : WidestText(cell.field, metrics);
    return metrics.horizontalAdvance(text) + 1;
  };
  // Widgets in template order: the buttons, then the labels.
  QList<QWidget*> widgets;
  {
    int fixed = 0;
    for (const Cell& cell : kCells) {
      if (cell.field == kButton)
        widgets << (cell.column == 0 ? clear_ : center_);
      else if (cell.field == kLabel)
        widgets << fixedLabels_[fixed++];
      else
        widgets << fields_[cell.field];
    }
  }
  const int count = static_cast<int>(std::size(kCells));
  int right = du.Size(kTemplateWidth, 0).width();
  int bottom = du.Size(0, kTemplateHeight).height();
  for (int group = 0; group < kGroups; ++group) {
    int previousRight = -gap;
    for (int column = 0;; ++column) {
      int x = -1;
      for (int i = 0; i < count; ++i)
        if (kCells[i].group == group && kCells[i].column == column) {
          const int tx = du.Rect(kCells[i].x, 0, 0, 0).x();
          x = x < 0 ? tx : std::min(x, tx);
        }
      if (x < 0) break;
      const int templateX = x;
      x = std::max(x, previousRight + gap);
      int width = 0;
      for (int i = 0; i < count; ++i) {
        const Cell& cell = kCells[i];
        if (cell.group != group || cell.column != column) continue;
        const QRect r = du.Rect(cell.x, cell.y, cell.w, cell.h);
        width = std::max({width, r.x() + r.width() - templateX, needed(cell, widgets[i])});
      }
      for (int i = 0; i < count; ++i) {
        const Cell& cell = kCells[i];
        if (cell.group != group || cell.column != column) continue;
        const QRect r = du.Rect(cell.x, cell.y, cell.w, cell.h);
        const int height = std::max(r.height(), metrics.height());
        widgets[i]->setGeometry(x, r.y(), width, height);
        bottom = std::max(bottom, r.y() + height);
      }
      previousRight = x + width;
    }
    right = std::max(right, previousRight + gap);
  }
  setFixedHeight(bottom);
  setMinimumWidth(right);
}
