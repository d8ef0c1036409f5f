// The scrolling list of the text views: receiver answers, errors, development text and
// trace lines, split at line feeds and kept to the newest 300 lines.
#pragma once

#include <string_view>

#include <QListView>
#include <QString>

class TextLinesModel;

class TextLinesWidget : public QListView {
  Q_OBJECT

 public:
  explicit TextLinesWidget(QWidget* parent = nullptr);

  // Appends the lines of `text`; the newest line is scrolled into view once the
  // pending events are handled, so a burst of texts scrolls once.
  void AppendText(std::string_view text);

  int count() const;
  QString line(int row) const;

 private:
  TextLinesModel* lines_;
  bool scrollPending_ = false;
};
