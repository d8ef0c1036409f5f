// "Power Mask": the smallest signal power a satellite needs for tracking and for
// navigation. The tracking mask is shown but cannot be changed.
#pragma once

#include "app/mask_pair_dialog.h"
#include "protocol/command_encoders.h"

class CPowerMaskDlg : public CMaskPairDlg {
  Q_OBJECT

 public:
  explicit CPowerMaskDlg(QWidget* parent = nullptr);

  PowerMask value() const { return value_; }
  // Refuses anything outside 20 to 50 dB-Hz and stays open.
  void accept() override;

 private:
  PowerMask value_;
};
