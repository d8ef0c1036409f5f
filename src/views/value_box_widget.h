// A read-only value box of the form views. Setting a text costs a comparison and a
// copy; the text is laid out only when the box is painted or its tool tip asked for.
#pragma once

#include <QFrame>
#include <QString>
#include <array>

class ValueBoxWidget : public QFrame {
  Q_OBJECT

 public:
  explicit ValueBoxWidget(QWidget* parent = nullptr);

  QString text() const { return text_; }
  // Receiver values are bytes: each shows as one character.
  void setText(const char* text);
  Qt::Alignment alignment() const { return alignment_; }
  void setAlignment(Qt::Alignment alignment);
  // Where the text is drawn, inside the frame; and whether the text, without the blanks
  // around it, fits there whole.
  QRect TextArea() const;
  bool Fits() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QString text_;
  QString shown_;
  Qt::Alignment alignment_ = Qt::AlignLeft;
  // Advances of single characters in the box's font, measured when first needed; -1 not
  // yet measured.
  mutable std::array<int, 256> advances_;
};
