// "DGPS Mode": when the receiver uses differential corrections, and how long old
// corrections stay usable.
#pragma once

#include <QDialog>

#include "protocol/command_encoders.h"

class QButtonGroup;
class QLabel;
class QLineEdit;

class CDgpsModeDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CDgpsModeDlg(QWidget* parent = nullptr);

  DgpsMode value() const { return value_; }
  void accept() override;

 private:
  void UpdateEnabling();

  QButtonGroup* mode_;
  QLabel* timeoutLabel_;
  QLineEdit* timeout_;
  QLabel* timeoutUnit_;
  DgpsMode value_;
};
