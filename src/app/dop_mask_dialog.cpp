/*
 * Builds the DOP mask dialog: five mode radios in one button group, with ids 0 to 4, and three
 * threshold edits filled from a default DopMask. Clicking a mode enables only the thresholds that
 * mode uses. accept reads all three edits and keeps the new mask only when every one is in range.
 */
#include "app/dop_mask_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/dialog_parts.h"
#include "app/dialog_validation.h"

namespace {
constexpr uint8_t kLowest = 1;
constexpr uint8_t kHighest = 50;
// Indexes into edits_ and labels_, in the order the grid rows are made.
enum { kPdop, kHdop, kGdop };
}  // namespace

CDopMaskDlg::CDopMaskDlg(QWidget* parent) : QDialog(parent), mode_(new QButtonGroup(this)) {
  setWindowTitle("DOP Mask Control");
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox("Mode:", this);
  auto* groupLayout = new QVBoxLayout(group);
  const char* const names[] = {"Auto PDOP/HDOP", "Use PDOP only", "Use HDOP only", "Use GDOP only",
                               "Do not use"};
  for (int i = 0; i < 5; ++i) {
    auto* radio = new QRadioButton(names[i], group);
    radio->setObjectName(QString("modeRadio%1").arg(i));
    mode_->addButton(radio, i);
    groupLayout->addWidget(radio);
  }
  layout->addWidget(group);

  auto* grid = new QGridLayout;
  const char* const labels[] = {"PDOP threshold:", "HDOP threshold:", "GDOP threshold:"};
  const char* const objects[] = {"pdopEdit", "hdopEdit", "gdopEdit"};
  const uint8_t values[] = {value_.pdop, value_.hdop, value_.gdop};
  for (int i = 0; i < 3; ++i) {
    labels_[i] = new QLabel(labels[i], this);
    edits_[i] = new QLineEdit(QString::number(values[i]), this);
    edits_[i]->setObjectName(objects[i]);
    grid->addWidget(labels_[i], i, 0);
    grid->addWidget(edits_[i], i, 1);
  }
  layout->addLayout(grid);

  // The button id is the mode number, so the stored dopMode selects its radio directly.
  mode_->button(value_.dopMode)->setChecked(true);
  connect(mode_, &QButtonGroup::idClicked, this, [this] { UpdateEnabling(); });
  UpdateEnabling();

  DialogParts::AddSendCancelRow(this, layout);
}

void CDopMaskDlg::UpdateEnabling() {
  const int mode = mode_->checkedId();
  // Mode 0 (auto) uses PDOP and HDOP, 1 only PDOP, 2 only HDOP and 3 only GDOP; mode 4 disables
  // all three rows.
  const bool enabled[] = {mode == 0 || mode == 1, mode == 0 || mode == 2, mode == 3};
  for (int i = 0; i < 3; ++i) {
    labels_[i]->setEnabled(enabled[i]);
    edits_[i]->setEnabled(enabled[i]);
  }
}

void CDopMaskDlg::accept() {
  DopMask read;
  read.dopMode = static_cast<uint8_t>(mode_->checkedId());
  // Reading into a local mask means a refusal leaves value_ as it was; the first bad edit takes
  // the focus and the dialog stays open.
  if (!DialogValidation::ReadByte(edits_[kPdop], kLowest, kHighest, read.pdop)) return;
  if (!DialogValidation::ReadByte(edits_[kHdop], kLowest, kHighest, read.hdop)) return;
  if (!DialogValidation::ReadByte(edits_[kGdop], kLowest, kHighest, read.gdop)) return;
  value_ = read;
  QDialog::accept();
}
