#include "views/value_box_widget.h"

#include <QPainter>

#include "views/dialog_units.h"

ValueBoxWidget::ValueBoxWidget(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
}

void ValueBoxWidget::setText(const char* text) {
  if (text_ == QLatin1String(text)) return;
  text_ = QString::fromLatin1(text);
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
  const QRect area = contentsRect().adjusted(2, 0, -2, 0);
  painter.setClipRect(area);
  painter.setFont(FontFittingWidth(painter.font(), text_, area.width()));
  painter.drawText(area, static_cast<int>(alignment_ | Qt::AlignVCenter), text_);
}

#include "moc_value_box_widget.cpp"
