/*
 * Builds the Navigation Mode Control dialog from a default NavigationMode and reads it back on
 * Send. The constructor lays out the check boxes, three button groups and the timeout rows, fills
 * them from value_, and routes every click to UpdateEnabling, which greys out the controls whose
 * setting is off. accept validates the edits in order and replaces value_ only when all of them
 * pass, so a refused entry leaves value() as it was. Generation 2 receivers get other default
 * timeouts and have the altitude constraint box and the coast row hidden.
 */
#include "app/nav_mode_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/dialog_parts.h"
#include "app/dialog_validation.h"
#include "protocol/program_state.h"

namespace {

// Button ids of the hold-mode and altitude-source groups; accept stores these ids straight into
// NavigationMode, and the constructor uses the stored values as ids.
enum { kHoldAutomatic, kHoldAlways, kHoldDisabled };
enum { kLastComputed, kFixedTo, kDynamicInput };
// Id of "Disable Degraded Modes", the last of the five degraded radios.
constexpr int kDegradedDisabled = 4;
// Range of the fixed altitude edit in metres, as its label shows; each timeout edit takes 0 to 120
// seconds.
constexpr int32_t kLowestAltitude = -1000;
constexpr int32_t kHighestAltitude = 10000;
constexpr uint8_t kLongestTimeout = 120;

// The group numbers the button with `id`, which checkedId later returns and the NavigationMode
// fields hold.
QRadioButton* AddRadio(QButtonGroup* group, int id, const char* text, const QString& name,
                       QWidget* parent) {
  auto* radio = new QRadioButton(text, parent);
  radio->setObjectName(name);
  group->addButton(radio, id);
  return radio;
}

// A "Timeout:" edit with its seconds label.
QLineEdit* AddTimeoutRow(QBoxLayout* layout, const char* label, const char* name, QWidget* parent,
                         QLabel** labelOut, QLabel** unitOut) {
  // The label and the unit go back through the out-pointers so that callers can enable or hide the
  // whole row together. The stretch keeps the row to the left.
  auto* row = new QHBoxLayout;
  *labelOut = new QLabel(label, parent);
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  *unitOut = new QLabel("sec", parent);
  row->addWidget(*labelOut);
  row->addWidget(edit);
  row->addWidget(*unitOut);
  row->addStretch();
  layout->addLayout(row);
  return edit;
}

}  // namespace

CNavModeDlg::CNavModeDlg(const ProgramState& state, QWidget* parent)
    : QDialog(parent),
      generation2_(state.RxSoftwareGeneration == 2),
      holdMode_(new QButtonGroup(this)),
      altitudeSource_(new QButtonGroup(this)),
      degradedMode_(new QButtonGroup(this)) {
  setWindowTitle("Navigation Mode Control");
  // Generation 2 starts from timeouts of 30 and 15 seconds. This must come before the widgets are
  // filled from value_ below.
  if (generation2_) {
    value_.degradedTimeout = 30;
    value_.drTimeout = 15;
  }
  auto* layout = new QVBoxLayout(this);

  // The 3D box is never shown, but accept still reads its state into enable3d.
  enable3d_ = new QCheckBox("Enable 3D Mode - Hidden!", this);
  enable3d_->setObjectName("enable3dBox");
  enable3d_->setVisible(false);
  altitudeConstraint_ = new QCheckBox("Enable Altitude Constraint", this);
  altitudeConstraint_->setObjectName("altitudeConstraintBox");
  altitudeConstraint_->setVisible(!generation2_);
  layout->addWidget(enable3d_);
  layout->addWidget(altitudeConstraint_);

  auto* hold = new QGroupBox("Altitude Hold Mode:", this);
  auto* holdLayout = new QGridLayout(hold);
  const char* const holdNames[] = {"Automatic", "Always", "Disable Altitude Hold"};
  for (int i = 0; i < 3; ++i) {
    // Ids 0 to 2 match kHoldAutomatic, kHoldAlways and kHoldDisabled.
    holdLayout->addWidget(AddRadio(holdMode_, i, holdNames[i], QString("holdRadio%1").arg(i), hold),
                          i, 0);
  }
  // The source radios share the hold grid in column 1; the altitude edit and its unit sit beside
  // "Fixed to" in columns 2 and 3.
  holdLayout->addWidget(
      AddRadio(altitudeSource_, kLastComputed, "Last Computed Altitude", "lastComputedRadio", hold),
      0, 1, 1, 3);
  holdLayout->addWidget(AddRadio(altitudeSource_, kFixedTo, "Fixed to", "fixedToRadio", hold), 1,
                        1);
  altitude_ = new QLineEdit(hold);
  altitude_->setObjectName("altitudeEdit");
  altitudeUnit_ = new QLabel("m", hold);
  holdLayout->addWidget(altitude_, 1, 2);
  holdLayout->addWidget(altitudeUnit_, 1, 3);
  // Dynamic Input is in the group but hidden and disabled, so the user cannot click it. It is
  // checked only when value_.altitudeSource names it.
  QRadioButton* dynamic =
      AddRadio(altitudeSource_, kDynamicInput, "Dynamic Input", "dynamicInputRadio", hold);
  dynamic->setVisible(false);
  dynamic->setEnabled(false);
  holdLayout->addWidget(dynamic, 2, 1, 1, 3);
  layout->addWidget(hold);

  auto* degraded = new QGroupBox("Degraded Modes:", this);
  auto* degradedLayout = new QVBoxLayout(degraded);
  const char* const degradedNames[] = {
      "Use Direction then Clock Hold", "Use Clock then Direction Hold",
      "Direction (Curb) Hold Only", "Clock (Time) Hold Only", "Disable Degraded Modes"};
  // Ids 0 to 4 follow the list order; id 4 is kDegradedDisabled.
  for (int i = 0; i < 5; ++i) {
    degradedLayout->addWidget(
        AddRadio(degradedMode_, i, degradedNames[i], QString("degradedRadio%1").arg(i), degraded));
  }
  degradedTimeout_ = AddTimeoutRow(degradedLayout, "Timeout:", "degradedTimeoutEdit", degraded,
                                   &degradedLabel_, &degradedUnit_);
  layout->addWidget(degraded);

  // The coast label and unit stay local because UpdateEnabling never changes them. The whole row
  // is hidden for generation 2, yet accept still validates its edit.
  QLabel* coastLabel = nullptr;
  QLabel* coastUnit = nullptr;
  coastTimeout_ =
      AddTimeoutRow(layout, "Coast Timeout:", "coastTimeoutEdit", this, &coastLabel, &coastUnit);
  for (QWidget* w : {static_cast<QWidget*>(coastLabel), static_cast<QWidget*>(coastTimeout_),
                     static_cast<QWidget*>(coastUnit)}) {
    w->setVisible(!generation2_);
  }

  auto* dr = new QGroupBox("Dead Reckoning:", this);
  auto* drLayout = new QVBoxLayout(dr);
  deadReckoning_ = new QCheckBox("Enable DR Mode ", dr);
  deadReckoning_->setObjectName("deadReckoningBox");
  drLayout->addWidget(deadReckoning_);
  drTimeout_ = AddTimeoutRow(drLayout, "Timeout:", "drTimeoutEdit", dr, &drLabel_, &drUnit_);
  layout->addWidget(dr);

  trackSmoothing_ = new QCheckBox("Enable Track Smoothing", this);
  trackSmoothing_->setObjectName("trackSmoothingBox");
  layout->addWidget(trackSmoothing_);

  // The stored hold, source and degraded values must be ids that exist in their groups, because
  // the result of button() is used without a check.
  enable3d_->setChecked(value_.enable3d);
  altitudeConstraint_->setChecked(value_.altitudeConstraint);
  holdMode_->button(value_.altitudeHoldMode)->setChecked(true);
  altitudeSource_->button(value_.altitudeSource)->setChecked(true);
  altitude_->setText(QString::number(value_.fixedAltitude));
  degradedMode_->button(value_.degradedMode)->setChecked(true);
  degradedTimeout_->setText(QString::number(value_.degradedTimeout));
  coastTimeout_->setText(QString::number(value_.coastTimeout));
  deadReckoning_->setChecked(value_.deadReckoning);
  drTimeout_->setText(QString::number(value_.drTimeout));
  trackSmoothing_->setChecked(value_.trackSmoothing);

  // idClicked fires only on user clicks, so the setChecked calls inside UpdateEnabling do not call
  // it again.
  for (QButtonGroup* group : {holdMode_, altitudeSource_, degradedMode_}) {
    connect(group, &QButtonGroup::idClicked, this, [this] { UpdateEnabling(); });
  }
  for (QCheckBox* box : {enable3d_, altitudeConstraint_, deadReckoning_, trackSmoothing_}) {
    connect(box, &QCheckBox::clicked, this, [this] { UpdateEnabling(); });
  }
  // Runs once so that the enabled states match the defaults before the dialog is shown.
  UpdateEnabling();

  DialogParts::AddSendCancelRow(this, layout);
}

// Derives every enabled state from the current checks alone, so it gives the same result after any
// click in any order.
void CNavModeDlg::UpdateEnabling() {
  const int hold = holdMode_->checkedId();
  // When no hold button is checked, checkedId returns -1, which counts as holding.
  const bool holding = hold != kHoldDisabled;
  altitudeSource_->button(kLastComputed)->setEnabled(holding);
  altitudeSource_->button(kFixedTo)->setEnabled(holding);
  altitude_->setEnabled(holding);
  altitudeUnit_->setEnabled(holding);
  // A generation 2 receiver told to hold always needs an altitude to hold.
  if (generation2_ && hold == kHoldAlways) {
    // Runs after the enabling above. Checking "Fixed to" unchecks "Last Computed" in the exclusive
    // group. When the user later leaves "Always", "Last Computed" is enabled again but "Fixed to"
    // stays checked.
    altitudeSource_->button(kLastComputed)->setEnabled(false);
    altitudeSource_->button(kFixedTo)->setChecked(true);
  }

  // The timeout row is live for every degraded choice except Disable.
  const bool degraded = degradedMode_->checkedId() != kDegradedDisabled;
  degradedLabel_->setEnabled(degraded);
  degradedTimeout_->setEnabled(degraded);
  degradedUnit_->setEnabled(degraded);

  // The DR timeout row follows its own check box alone.
  const bool dr = deadReckoning_->isChecked();
  drLabel_->setEnabled(dr);
  drTimeout_->setEnabled(dr);
  drUnit_->setEnabled(dr);
}

// Reads every control into a fresh NavigationMode and returns at the first edit that ReadInt or
// ReadByte rejects, so value_ is unchanged and the dialog stays open. Disabled and hidden edits
// are validated too, so a bad value in a greyed-out timeout still blocks Send.
void CNavModeDlg::accept() {
  NavigationMode read;
  read.enable3d = enable3d_->isChecked();
  read.altitudeConstraint = altitudeConstraint_->isChecked();
  read.altitudeHoldMode = holdMode_->checkedId();
  // The source is read even when hold is disabled and its radios are greyed out.
  read.altitudeSource = altitudeSource_->checkedId();
  if (!DialogValidation::ReadInt(altitude_, kLowestAltitude, kHighestAltitude,
                                 read.fixedAltitude)) {
    return;
  }
  read.degradedMode = degradedMode_->checkedId();
  if (!DialogValidation::ReadByte(degradedTimeout_, 0, kLongestTimeout, read.degradedTimeout)) {
    return;
  }
  if (!DialogValidation::ReadByte(coastTimeout_, 0, kLongestTimeout, read.coastTimeout)) return;
  read.deadReckoning = deadReckoning_->isChecked();
  if (!DialogValidation::ReadByte(drTimeout_, 0, kLongestTimeout, read.drTimeout)) return;
  read.trackSmoothing = trackSmoothing_->isChecked();
  // Only a complete read reaches value_; after that the dialog closes as accepted.
  value_ = read;
  QDialog::accept();
}
