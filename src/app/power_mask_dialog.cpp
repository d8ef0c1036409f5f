/*
 * Shows the two power masks in dB-Hz and, on acceptance, reads both back as bytes limited to 20 to
 * 50. The dialog stays open at the first field that fails.
 */
#include "app/power_mask_dialog.h"

#include <QLineEdit>

#include "app/dialog_validation.h"

namespace {
constexpr uint8_t kLowest = 20;
constexpr uint8_t kHighest = 50;
}  // namespace

CPowerMaskDlg::CPowerMaskDlg(QWidget* parent)
    : CMaskPairDlg("Power Mask", "Set minimum satellite signal", "power to be required for:",
                   "dBHz", parent) {
  tracking_->setText(QString::number(value_.trackingPowerMask));
  navigation_->setText(QString::number(value_.navigationPowerMask));
}

void CPowerMaskDlg::accept() {
  PowerMask read;
  if (!DialogValidation::ReadByte(tracking_, kLowest, kHighest, read.trackingPowerMask)) return;
  if (!DialogValidation::ReadByte(navigation_, kLowest, kHighest, read.navigationPowerMask)) {
    return;
  }
  // Assigned only after both fields pass, so a refused entry leaves value_ and the caller's result
  // as they were.
  value_ = read;
  QDialog::accept();
}
