/*
 * Builds the "DGPS Source" command dialog, where the user picks a correction source and, for the
 * beacon receiver, a frequency and bit rate. Each of these two can instead be left to automatic
 * scanning. The enabling rules follow the source group's checked id and the two auto boxes. accept
 * validates the frequency and, on success, stores everything in `value_` before closing.
 */
#include "app/dgps_source_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/dialog_validation.h"

namespace {
// This is the id of "Internal DGPS Beacon Receiver", which is index 3 in `names`.
constexpr int kBeaconReceiver = 3;
// These are the inclusive bounds for the frequency in Hz that accept enforces.
constexpr uint32_t kLowestFrequency = 283500;
constexpr uint32_t kHighestFrequency = 325000;
}  // namespace

CDgpsSourceDlg::CDgpsSourceDlg(QWidget* parent)
    : QDialog(parent),
      source_(new QButtonGroup(this)),
      autoScan_(new QLabel("Auto Scan", this)),
      autoFrequency_(new QCheckBox("Frequency (Hz)", this)),
      autoBitRate_(new QCheckBox("Bit Rate (per sec.)", this)),
      frequency_(new QLineEdit(this)),
      bitRate_(new QComboBox(this)) {
  setWindowTitle("DGPS Source");
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox("Source", this);
  auto* groupLayout = new QVBoxLayout(group);
  const char* const names[] = {"None", "WAAS Channel", "External RTCM Data (Serial Port B)",
                               "Internal DGPS Beacon Receiver"};
  for (int i = 0; i < 4; ++i) {
    auto* radio = new QRadioButton(names[i], group);
    radio->setObjectName(QString("sourceRadio%1").arg(i));
    source_->addButton(radio, i);
    groupLayout->addWidget(radio);
  }
  layout->addWidget(group);

  auto* grid = new QGridLayout;
  autoFrequency_->setObjectName("autoFrequencyBox");
  autoBitRate_->setObjectName("autoBitRateBox");
  frequency_->setObjectName("frequencyEdit");
  bitRate_->setObjectName("bitRateList");
  bitRate_->addItems({"50", "100", "200"});
  grid->addWidget(autoScan_, 0, 0);
  grid->addWidget(autoFrequency_, 1, 0);
  grid->addWidget(frequency_, 1, 1);
  grid->addWidget(autoBitRate_, 2, 0);
  grid->addWidget(bitRate_, 2, 1);
  layout->addLayout(grid);

  // The controls start from the defaults of a freshly constructed DgpsSource held in `value_`.
  source_->button(value_.source)->setChecked(true);
  autoFrequency_->setChecked(value_.autoFrequency);
  autoBitRate_->setChecked(value_.autoBitRate);
  frequency_->setText(QString::number(value_.frequency));
  // Because the list is not editable, a text that matches an item selects that item. Any other
  // text leaves the selection as it was.
  bitRate_->setCurrentText(QString::fromStdString(value_.bitRate));
  connect(source_, &QButtonGroup::idClicked, this, [this] { UpdateEnabling(); });
  connect(autoFrequency_, &QCheckBox::clicked, this, [this] { UpdateEnabling(); });
  connect(autoBitRate_, &QCheckBox::clicked, this, [this] { UpdateEnabling(); });
  UpdateEnabling();

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
  ok->setObjectName("okButton");
  ok->setDefault(true);
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole)->setObjectName("cancelButton");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void CDgpsSourceDlg::UpdateEnabling() {
  const bool beacon = source_->checkedId() == kBeaconReceiver;
  autoScan_->setEnabled(beacon);
  autoFrequency_->setEnabled(beacon);
  autoBitRate_->setEnabled(beacon);
  // The frequency field is usable only for the beacon source with auto-scanning of frequency
  // turned off. For example, with the beacon source chosen and "Frequency (Hz)" checked, the field
  // is disabled while the bit-rate list can still be used.
  frequency_->setEnabled(beacon && !autoFrequency_->isChecked());
  bitRate_->setEnabled(beacon && !autoBitRate_->isChecked());
}

void CDgpsSourceDlg::accept() {
  DgpsSource read;
  read.source = static_cast<uint8_t>(source_->checkedId());
  read.autoFrequency = autoFrequency_->isChecked();
  read.autoBitRate = autoBitRate_->isChecked();
  // The frequency is checked even when the field is disabled. For example, "283499" is refused
  // with the range message, the dialog stays open and `value_` is left unchanged.
  if (!DialogValidation::ReadUnsigned(frequency_, kLowestFrequency, kHighestFrequency,
                                      read.frequency)) {
    return;
  }
  // The bit rate is stored as the list's text, such as "100", not as a number.
  read.bitRate = bitRate_->currentText().toStdString();
  value_ = read;
  QDialog::accept();
}
