#include "app/dgps_mode_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/dialog_validation.h"

namespace {
constexpr int kNeverUse = 2;
}  // namespace

CDgpsModeDlg::CDgpsModeDlg(QWidget* parent)
    : QDialog(parent),
      mode_(new QButtonGroup(this)),
      timeoutLabel_(new QLabel("Timeout:", this)),
      timeout_(new QLineEdit(this)),
      timeoutUnit_(new QLabel("sec", this)) {
  setWindowTitle("DGPS Mode");
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox("Mode:", this);
  auto* groupLayout = new QVBoxLayout(group);
  const char* const names[] = {"Automatic", "Exclusive", "Never use", "Mixed"};
  const char* const objects[] = {"automaticRadio", "exclusiveRadio", "neverUseRadio", "mixedRadio"};
  for (int i = 0; i < 4; ++i) {
    auto* radio = new QRadioButton(names[i], group);
    radio->setObjectName(objects[i]);
    mode_->addButton(radio, i);
    groupLayout->addWidget(radio);
  }
  // Mixed mode is kept in the protocol but not offered.
  mode_->button(3)->setVisible(false);
  layout->addWidget(group);

  auto* row = new QHBoxLayout;
  timeout_->setObjectName("timeoutEdit");
  row->addWidget(timeoutLabel_);
  row->addWidget(timeout_);
  row->addWidget(timeoutUnit_);
  layout->addLayout(row);

  mode_->button(value_.dgpsMode)->setChecked(true);
  timeout_->setText(QString::number(value_.dgpsTimeout));
  connect(mode_, &QButtonGroup::idClicked, this, [this] { UpdateEnabling(); });
  UpdateEnabling();

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* send = buttons->addButton("Send", QDialogButtonBox::AcceptRole);
  send->setObjectName("sendButton");
  send->setDefault(true);
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole)->setObjectName("cancelButton");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void CDgpsModeDlg::UpdateEnabling() {
  const bool enabled = mode_->checkedId() != kNeverUse;
  timeoutLabel_->setEnabled(enabled);
  timeout_->setEnabled(enabled);
  timeoutUnit_->setEnabled(enabled);
}

void CDgpsModeDlg::accept() {
  DgpsMode read;
  read.dgpsMode = static_cast<uint8_t>(mode_->checkedId());
  if (!DialogValidation::ReadByte(timeout_, 0, 255, read.dgpsTimeout)) return;
  value_ = read;
  QDialog::accept();
}
