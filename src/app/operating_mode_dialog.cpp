/*
 * Builds the Switch Operating Mode dialog from a default OperatingMode: three mode radios, then
 * period and satellite edits that UpdateEnabling enables only in the test modes. accept reads the
 * checked mode and both edits, checks both ranges whether the edits are enabled or not, and
 * replaces value_ only when both pass.
 */
#include "app/operating_mode_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/dialog_parts.h"
#include "app/dialog_validation.h"

COperatingModeDlg::COperatingModeDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Switch Operating Mode"));
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  layout->addLayout(left);

  DialogParts::AddRadioColumn(this, left, QString(), {"&Normal", "Test &1", "Test &2"}, modes_);
  for (QRadioButton* mode : modes_) {
    connect(mode, &QRadioButton::clicked, this, &COperatingModeDlg::UpdateEnabling);
  }
  // modes_ is indexed by the mode number, so value_.operatingMode must be 0, 1 or 2.
  modes_[value_.operatingMode]->setChecked(true);

  auto* grid = new QGridLayout;
  auto* periodLabel = new QLabel(QStringLiteral("&Period:"), this);
  period_ = new QLineEdit(QString::number(value_.period), this);
  periodLabel->setBuddy(period_);
  auto* seconds = new QLabel(QStringLiteral("seconds"), this);
  grid->addWidget(periodLabel, 0, 0);
  grid->addWidget(period_, 0, 1);
  grid->addWidget(seconds, 0, 2);
  auto* trackLabel = new QLabel(QStringLiteral("Use all 12 channels to track SV"), this);
  auto* numberLabel = new QLabel(QStringLiteral("n&umber:"), this);
  satellite_ = new QLineEdit(QString::number(value_.testSatellite), this);
  numberLabel->setBuddy(satellite_);
  grid->addWidget(trackLabel, 1, 0, 1, 3);
  grid->addWidget(numberLabel, 2, 0);
  grid->addWidget(satellite_, 2, 1);
  left->addLayout(grid);
  // testControls_ holds the period row and the tracking labels but not satellite_, which
  // UpdateEnabling enables on its own.
  testControls_[0] = periodLabel;
  testControls_[1] = period_;
  testControls_[2] = seconds;
  testControls_[3] = trackLabel;
  testControls_[4] = numberLabel;

  send_ = DialogParts::AddSendCancelColumn(this, layout);

  UpdateEnabling();
}

// Returns the index of the first checked radio, or -1 when none is checked.
int COperatingModeDlg::Mode() const {
  for (int mode = 0; mode < 3; ++mode) {
    if (modes_[mode]->isChecked()) return mode;
  }
  return -1;
}

void COperatingModeDlg::UpdateEnabling() {
  const bool test = Mode() == 1 || Mode() == 2;
  for (QWidget* w : testControls_) w->setEnabled(test);
  satellite_->setEnabled(test);
}

void COperatingModeDlg::accept() {
  OperatingMode read;
  read.operatingMode = Mode();
  // The period must be 1 to 60000 seconds and the satellite 1 to 32. The first edit that fails
  // leaves value_ unchanged and the dialog open.
  if (!DialogValidation::ReadUnsigned(period_, kPeriodMin, kPeriodMax, read.period)) return;
  if (!DialogValidation::ReadUnsigned(satellite_, kSatelliteMin, kSatelliteMax,
                                      read.testSatellite)) {
    return;
  }
  value_ = read;
  QDialog::accept();
}
