// "DOP Mask Control": which dilution of precision the receiver checks and the
// thresholds above which it stops navigating.
#pragma once

#include <QDialog>

#include "protocol/command_encoders.h"

class QButtonGroup;
class QLabel;
class QLineEdit;

class CDopMaskDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CDopMaskDlg(QWidget* parent = nullptr);

  DopMask value() const { return value_; }
  // Every threshold must be 1 to 50, also those the mode does not use.
  void accept() override;

 private:
  void UpdateEnabling();

  QButtonGroup* mode_;
  QLabel* labels_[3];
  QLineEdit* edits_[3];  // PDOP, HDOP, GDOP
  DopMask value_;
};
