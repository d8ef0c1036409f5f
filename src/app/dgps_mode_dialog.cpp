/*
 * Builds the "DGPS Mode" command dialog, which offers mode buttons and a timeout in seconds. The
 * mode group's ids index the modes, and the checked id turns the timeout controls on or off.
 * accept copies a valid choice into `value_`, which the caller reads after the dialog closes.
 */
#include "app/dgps_mode_dialog.h"

#include "app/dialog_parts.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/dialog_validation.h"

namespace {
// This is the id of the "Never use" button, which is index 2 in `names`.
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
    // The loop index becomes the button id, so the checked id is the mode number that accept
    // stores.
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

  // The dialog opens on the defaults of a freshly constructed DgpsMode held in `value_`.
  mode_->button(value_.dgpsMode)->setChecked(true);
  timeout_->setText(QString::number(value_.dgpsTimeout));
  connect(mode_, &QButtonGroup::idClicked, this, [this] { UpdateEnabling(); });
  UpdateEnabling();

  DialogParts::AddSendCancelRow(this, layout);
}

void CDgpsModeDlg::UpdateEnabling() {
  // Every mode other than "Never use" enables the timeout controls. For example, choosing
  // "Exclusive" (id 1) enables them.
  const bool enabled = mode_->checkedId() != kNeverUse;
  timeoutLabel_->setEnabled(enabled);
  timeout_->setEnabled(enabled);
  timeoutUnit_->setEnabled(enabled);
}

void CDgpsModeDlg::accept() {
  DgpsMode read;
  read.dgpsMode = static_cast<uint8_t>(mode_->checkedId());
  // The timeout must be a whole number from 0 to 255. When it is not, the dialog stays open and
  // `value_` keeps its earlier contents.
  if (!DialogValidation::ReadByte(timeout_, 0, 255, read.dgpsTimeout)) return;
  value_ = read;
  QDialog::accept();
}
