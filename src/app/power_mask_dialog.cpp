#include "app/power_mask_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialog_validation.h"

namespace {
constexpr uint8_t kLowest = 20;
constexpr uint8_t kHighest = 50;
}  // namespace

CPowerMaskDlg::CPowerMaskDlg(QWidget* parent)
    : QDialog(parent), tracking_(new QLineEdit(this)), navigation_(new QLineEdit(this)) {
  setWindowTitle("Power Mask");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Set minimum satellite signal", this));
  layout->addWidget(new QLabel("power to be required for:", this));

  auto* grid = new QGridLayout;
  auto* trackingLabel = new QLabel("Tracking", this);
  auto* trackingUnit = new QLabel("dBHz", this);
  tracking_->setObjectName("trackingEdit");
  navigation_->setObjectName("navigationEdit");
  grid->addWidget(trackingLabel, 0, 0);
  grid->addWidget(tracking_, 0, 1);
  grid->addWidget(trackingUnit, 0, 2);
  grid->addWidget(new QLabel("Navigation", this), 1, 0);
  grid->addWidget(navigation_, 1, 1);
  grid->addWidget(new QLabel("dBHz", this), 1, 2);
  layout->addLayout(grid);
  // The receiver's tracking mask is fixed; it is shown for reference only.
  for (QWidget* w : {static_cast<QWidget*>(trackingLabel), static_cast<QWidget*>(tracking_),
                     static_cast<QWidget*>(trackingUnit)}) {
    w->setEnabled(false);
  }
  tracking_->setText(QString::number(value_.trackingPowerMask));
  navigation_->setText(QString::number(value_.navigationPowerMask));

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* send = buttons->addButton("Send", QDialogButtonBox::AcceptRole);
  send->setObjectName("sendButton");
  send->setDefault(true);
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole)->setObjectName("cancelButton");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void CPowerMaskDlg::accept() {
  PowerMask read;
  if (!DialogValidation::ReadByte(tracking_, kLowest, kHighest, read.trackingPowerMask)) return;
  if (!DialogValidation::ReadByte(navigation_, kLowest, kHighest, read.navigationPowerMask)) {
    return;
  }
  value_ = read;
  QDialog::accept();
}
