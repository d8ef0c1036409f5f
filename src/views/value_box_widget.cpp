#include "views/value_box_widget.h"

#include <QEvent>
#include <QPainter>

ValueBoxWidget::ValueBoxWidget(QWidget* parent) : QFrame(parent) {
  advances_.fill(-1);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
}

void ValueBoxWidget::setText(const char* text) {
  if (text_ == QLatin1String(text)) return;
  text_ = QString::fromLatin1(text);
  shown_ = text_.trimmed();
  update();
}

void ValueBoxWidget::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

void ValueBoxWidget::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  const QRect area = TextArea();
  painter.setClipRect(area);
  // The formats pad with blanks, which show nothing; only the characters must fit.
  const QString shown =
      Fits() ? shown_ : fontMetrics().elidedText(shown_, Qt::ElideRight, area.width());
  painter.drawText(area, static_cast<int>(alignment_ | Qt::AlignVCenter), shown);
}

QRect ValueBoxWidget::TextArea() const {
  return contentsRect().adjusted(2, 0, -2, 0);
}

bool ValueBoxWidget::Fits() const {
  // Values change with every record, and laying a text out costs far more than adding
  // up its characters' advances. Kerning and rounding move a text by well under an
  // eighth of a character per character, so only a text that near the edge is laid out.
  const QFontMetrics metrics = fontMetrics();
  const int room = TextArea().width();
  int sum = 0;
  for (QChar c : shown_) {
    const ushort code = c.unicode();
    if (code > 0xFF) return metrics.horizontalAdvance(shown_) <= room;
    int& advance = advances_[code];
    if (advance < 0) advance = metrics.horizontalAdvance(c);
    sum += advance;
  }
  const int margin = 1 + shown_.size() * metrics.averageCharWidth() / 8;
  if (sum + margin <= room) return true;
  if (sum - margin > room) return false;
  return metrics.horizontalAdvance(shown_) <= room;
}

void ValueBoxWidget::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  if (event->type() == QEvent::FontChange) advances_.fill(-1);
}

bool ValueBoxWidget::event(QEvent* event) {
  // A value too long for its box is never cut silently: it ends in an ellipsis and the
  // whole text is a tool tip away. Asked when the tip is, not on every new value.
  if (event->type() == QEvent::ToolTip) setToolTip(Fits() ? QString() : text_);
  return QFrame::event(event);
}

#include "moc_value_box_widget.cpp"
