// "Elevation Mask": the smallest satellite elevation for tracking and for navigation,
// in degrees. The tracking mask is shown but cannot be changed.
#pragma once

#include <QDialog>

#include "protocol/command_encoders.h"

class QLineEdit;

class CElevationMaskDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CElevationMaskDlg(QWidget* parent = nullptr);

  ElevationMask value() const { return value_; }
  // Refuses anything outside -20 to 90 degrees and stays open.
  void accept() override;

 private:
  QLineEdit* tracking_;
  QLineEdit* navigation_;
  ElevationMask value_;
};
