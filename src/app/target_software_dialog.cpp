/*
 * The dialog asks which receiver software generation to target and writes the answer straight into
 * the shared ProgramState. accept sets generation 1 and stores the Auto-detection box, reject sets
 * generation 2.
 */
#include "app/target_software_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "protocol/program_state.h"

CTargetSoftwareDialog::CTargetSoftwareDialog(ProgramState& state, QWidget* parent)
    : QDialog(parent), state_(state) {
  setWindowTitle(QStringLiteral("Selection of Target Receiver Software"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Please select receiver s/w."), this));
  auto* buttons = new QHBoxLayout;
  one_ = new QPushButton(QStringLiteral("Corvane I"), this);
  two_ = new QPushButton(QStringLiteral("Corvane II"), this);
  one_->setDefault(true);
  one_->setAutoDefault(true);
  // With auto-default off, focusing Corvane II does not make Enter pick it.
  two_->setAutoDefault(false);
  buttons->addWidget(one_);
  buttons->addWidget(two_);
  layout->addLayout(buttons);
  autoDetection_ = new QCheckBox(QStringLiteral("Auto-detection"), this);
  autoDetection_->setChecked(state_.autoDetection);
  layout->addWidget(autoDetection_);
  connect(one_, &QPushButton::clicked, this, &CTargetSoftwareDialog::accept);
  connect(two_, &QPushButton::clicked, this, &CTargetSoftwareDialog::reject);
}

void CTargetSoftwareDialog::accept() {
  // The state is updated before QDialog::accept, so it is already set when exec() returns.
  state_.autoDetection = autoDetection_->isChecked();
  state_.RxSoftwareGeneration = 1;
  QDialog::accept();
}

void CTargetSoftwareDialog::reject() {
  state_.RxSoftwareGeneration = 2;
  QDialog::reject();
}
