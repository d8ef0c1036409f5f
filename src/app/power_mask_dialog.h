// "Power Mask": the smallest signal power a satellite needs for tracking and for
// navigation. The tracking mask is shown but cannot be changed.
#pragma once

#include <QDialog>

#include "protocol/command_encoders.h"

class QLineEdit;

class CPowerMaskDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CPowerMaskDlg(QWidget* parent = nullptr);

  PowerMask value() const { return value_; }
  // Refuses anything outside 20 to 50 dB-Hz and stays open.
  void accept() override;

 private:
  QLineEdit* tracking_;
  QLineEdit* navigation_;
  PowerMask value_;
};
