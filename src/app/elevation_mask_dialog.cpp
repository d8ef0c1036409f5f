#include "app/elevation_mask_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialog_validation.h"

namespace {
constexpr double kLowest = -20.0;
constexpr double kHighest = 90.0;
}  // namespace

CElevationMaskDlg::CElevationMaskDlg(QWidget* parent)
    : QDialog(parent), tracking_(new QLineEdit(this)), navigation_(new QLineEdit(this)) {
  setWindowTitle("Elevation Mask");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Set minimum satellite elevation", this));
  layout->addWidget(new QLabel("angle to be required for:", this));

  auto* grid = new QGridLayout;
  auto* trackingLabel = new QLabel("Tracking", this);
  auto* trackingUnit = new QLabel("degrees", this);
  tracking_->setObjectName("trackingEdit");
  navigation_->setObjectName("navigationEdit");
  grid->addWidget(trackingLabel, 0, 0);
  grid->addWidget(tracking_, 0, 1);
  grid->addWidget(trackingUnit, 0, 2);
  grid->addWidget(new QLabel("Navigation", this), 1, 0);
  grid->addWidget(navigation_, 1, 1);
  grid->addWidget(new QLabel("degrees", this), 1, 2);
  layout->addLayout(grid);
  // The receiver's tracking mask is fixed; it is shown for reference only.
  for (QWidget* w : {static_cast<QWidget*>(trackingLabel), static_cast<QWidget*>(tracking_),
                     static_cast<QWidget*>(trackingUnit)}) {
    w->setEnabled(false);
  }
  tracking_->setText(QString::number(value_.trackingMask, 'g', 6));
  navigation_->setText(QString::number(value_.navigationMask, 'g', 6));

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* send = buttons->addButton("Send", QDialogButtonBox::AcceptRole);
  send->setObjectName("sendButton");
  send->setDefault(true);
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole)->setObjectName("cancelButton");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void CElevationMaskDlg::accept() {
  ElevationMask read;
  if (!DialogValidation::ReadFloat(tracking_, kLowest, kHighest, read.trackingMask)) return;
  if (!DialogValidation::ReadFloat(navigation_, kLowest, kHighest, read.navigationMask)) return;
  value_ = read;
  QDialog::accept();
}
