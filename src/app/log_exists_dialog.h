// Asked when the chosen log file is already there: overwrite it, append to it, or go
// back and pick another name.
#pragma once

#include <QDialog>

class QPushButton;

class CLogExistsDialog : public QDialog {
  Q_OBJECT

 public:
  enum Answer { kReselect = 0, kOverwrite = 1, kAppend = 2 };

  explicit CLogExistsDialog(QWidget* parent = nullptr);

  // What the user chose; kReselect also when the dialog was closed otherwise.
  Answer answer() const { return answer_; }

  QPushButton* overwriteButton() const { return overwrite_; }
  QPushButton* appendButton() const { return append_; }
  QPushButton* reselectButton() const { return reselect_; }

  static const char kQuestion[];

 private:
  void Choose(Answer answer);

  Answer answer_ = kReselect;
  QPushButton* overwrite_;
  QPushButton* append_;
  QPushButton* reselect_;
};
