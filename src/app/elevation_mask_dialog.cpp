/*
 * Elevation mask dialog built on the shared mask-pair layout: both edits start from a default
 * ElevationMask, and accept keeps the pair only when both read as numbers from -20 to 90 degrees.
 */
#include "app/elevation_mask_dialog.h"

#include <QLineEdit>

#include "app/dialog_validation.h"

namespace {
constexpr double kLowest = -20.0;
constexpr double kHighest = 90.0;
}  // namespace

CElevationMaskDlg::CElevationMaskDlg(QWidget* parent)
    : CMaskPairDlg("Elevation Mask", "Set minimum satellite elevation",
                   "angle to be required for:", "degrees", parent) {
  tracking_->setText(QString::number(value_.trackingMask, 'g', 6));
  navigation_->setText(QString::number(value_.navigationMask, 'g', 6));
}

void CElevationMaskDlg::accept() {
  ElevationMask read;
  // Tracking is read first, so its refusal takes the focus.
  if (!DialogValidation::ReadFloat(tracking_, kLowest, kHighest, read.trackingMask)) return;
  if (!DialogValidation::ReadFloat(navigation_, kLowest, kHighest, read.navigationMask)) return;
  value_ = read;
  QDialog::accept();
}
