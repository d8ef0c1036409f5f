#include "views/value_box_widget.h"

#include <QPainter>

ValueBoxWidget::ValueBoxWidget(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
}

void ValueBoxWidget::setText(const char* text) {
  if (text_ == QLatin1String(text)) return;
  text_ = QString::fromLatin1(text);
  shown_ = text_.trimmed();
  // A value too long for its box is never cut silently: it ends in an ellipsis and the
  // whole text is a tool tip away.
  setToolTip(Fits() ? QString() : text_);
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
  return fontMetrics().horizontalAdvance(shown_) <= TextArea().width();
}

void ValueBoxWidget::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  setToolTip(Fits() ? QString() : text_);
}

#include "moc_value_box_widget.cpp"
