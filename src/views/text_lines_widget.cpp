#include "views/text_lines_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

TextLinesWidget::TextLinesWidget(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName("lines");
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  verticalScrollBar()->setSingleStep(1);
}

void TextLinesWidget::AppendText(std::string_view text) {
  if (text.empty()) return;
  throttle_.Touch();
  const std::vector<std::string_view> pieces = TextLineList::Split(text);
  lines_.Append(pieces);
  // New lines join at the end and the oldest leave from the front, as in the list.
  laidOut_.resize(laidOut_.size() + std::min(pieces.size(), TextLineList::kMaxLines));
  while (laidOut_.size() > lines_.size()) laidOut_.pop_front();
  ScrollToNewest();
  viewport()->update();
}

QString TextLinesWidget::line(int row) const {
  if (row < 0 || row >= count()) return {};
  // Receiver text is bytes, not UTF-8: each byte shows as one character.
  const std::string& text = lines_[static_cast<size_t>(row)];
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

int TextLinesWidget::RowHeight() const {
  return std::max(1, fontMetrics().height());
}

int TextLinesWidget::FullRows() const {
  return std::max(1, viewport()->height() / RowHeight());
}

int TextLinesWidget::topRow() const {
  return verticalScrollBar()->value();
}

int TextLinesWidget::bottomRow() const {
  const int partial = (viewport()->height() + RowHeight() - 1) / RowHeight();
  return std::min(count(), topRow() + partial) - 1;
}

void TextLinesWidget::ScrollToNewest() {
  QScrollBar* bar = verticalScrollBar();
  const int top = std::max(0, count() - FullRows());
  bar->setPageStep(FullRows());
  bar->setRange(0, top);
  bar->setValue(top);
}

void TextLinesWidget::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  QScrollBar* bar = verticalScrollBar();
  const bool atEnd = bar->value() >= bar->maximum();
  bar->setPageStep(FullRows());
  bar->setRange(0, std::max(0, count() - FullRows()));
  if (atEnd) bar->setValue(bar->maximum());
}

// The painter lays a static text out again when its font differs from the one it was
// laid out with.
const QStaticText& TextLinesWidget::LaidOut(int row) {
  QStaticText& text = laidOut_[static_cast<size_t>(row)];
  if (text.text().isEmpty()) {
    text.setTextFormat(Qt::PlainText);
    text.setText(line(row));
  }
  return text;
}

void TextLinesWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  // Filled here too: an offscreen grab of a list that never had a line shows no
  // automatic background.
  painter.fillRect(event->rect(), palette().color(QPalette::Base));
  painter.setPen(palette().color(QPalette::Text));
  const int height = RowHeight();
  const int first = std::max(topRow() + event->rect().top() / height, 0);
  const int last = std::min(bottomRow(), topRow() + event->rect().bottom() / height);
  for (int row = first; row <= last; ++row) {
    const int y = (row - topRow()) * height;
    painter.drawStaticText(2, y, LaidOut(row));
  }
}

#include "moc_text_lines_widget.cpp"
