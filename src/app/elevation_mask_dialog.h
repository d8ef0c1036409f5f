// "Elevation Mask": the smallest satellite elevation for tracking and for navigation,
// in degrees. The tracking mask is shown but cannot be changed.
#pragma once

#include "app/mask_pair_dialog.h"
#include "protocol/command_encoders.h"

class CElevationMaskDlg : public CMaskPairDlg {
  Q_OBJECT

 public:
  explicit CElevationMaskDlg(QWidget* parent = nullptr);

  ElevationMask value() const { return value_; }
  // Refuses anything outside -20 to 90 degrees and stays open.
  void accept() override;

 private:
  ElevationMask value_;
};
