// The scrolling list of the text views: receiver answers, errors, development text and
// trace lines, split at line feeds and kept to the newest 300 lines. It paints its
// lines itself, so a new line costs no item layout however fast lines arrive.
#pragma once

#include <QAbstractScrollArea>
#include <QStaticText>
#include <QString>
#include <deque>
#include <string_view>

#include "views/paint_throttle.h"
#include "views/text_line_list.h"

class TextLinesWidget : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TextLinesWidget(QWidget* parent = nullptr);

  // Appends the lines of `text` and scrolls the newest line into view.
  void AppendText(std::string_view text);

  int count() const { return static_cast<int>(lines_.size()); }
  QString line(int row) const;
  // The rows on screen, first and last (partly visible rows included).
  int topRow() const;
  int bottomRow() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int RowHeight() const;
  int FullRows() const;
  void ScrollToNewest();
  // The row's text laid out once, on its first paint, and kept while the row lasts.
  const QStaticText& LaidOut(int row);

  TextLineList lines_;
  std::deque<QStaticText> laidOut_;  // beside lines_, empty until first painted
  PaintThrottle throttle_{this};
};
