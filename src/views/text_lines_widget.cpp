#include "views/text_lines_widget.h"

#include <algorithm>

#include <QAbstractListModel>

#include "views/text_line_list.h"

class TextLinesModel : public QAbstractListModel {
 public:
  explicit TextLinesModel(QObject* parent) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
    return Line(index.row());
  }

  // Receiver text is bytes, not UTF-8: each byte shows as one character.
  QString Line(int row) const {
    const std::string& line = lines_[static_cast<size_t>(row)];
    return QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
  }

  void Append(std::string_view text) {
    const std::vector<std::string_view> pieces = TextLineList::Split(text);
    if (pieces.empty()) return;
    const size_t added = std::min(pieces.size(), TextLineList::kMaxLines);
    const size_t evicted = lines_.Evicted(added);
    if (evicted > 0) {
      beginRemoveRows(QModelIndex(), 0, static_cast<int>(evicted) - 1);
      lines_.DropOldest(evicted);
      endRemoveRows();
    }
    const int first = static_cast<int>(lines_.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(added) - 1);
    lines_.Append(pieces);
    endInsertRows();
  }

 private:
  TextLineList lines_;
};

TextLinesWidget::TextLinesWidget(QWidget* parent)
    : QListView(parent), lines_(new TextLinesModel(this)) {
  setObjectName("lines");
  setModel(lines_);
  // Every row has the same height, so a new line never makes the view measure them all.
  setUniformItemSizes(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFrameShape(QFrame::Box);
}

void TextLinesWidget::AppendText(std::string_view text) {
  lines_->Append(text);
  if (scrollPending_) return;
  scrollPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        scrollPending_ = false;
        scrollToBottom();
      },
      Qt::QueuedConnection);
}

int TextLinesWidget::count() const { return lines_->rowCount(); }

QString TextLinesWidget::line(int row) const {
  if (row < 0 || row >= count()) return {};
  return lines_->Line(row);
}

#include "moc_text_lines_widget.cpp"
