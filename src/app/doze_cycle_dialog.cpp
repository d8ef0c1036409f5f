/*
 * Builds the DozeCycle dialog for one receiver generation: three mode radios, editable update-rate
 * and on-time lists, and two maximum-time edits that are shown only for generation 2.
 * UpdateEnabling ties the enabled controls and the warning box to the DozeCycle mode and to the
 * unrestricted flag, which a right double click flips. accept reads everything into a local
 * LowPower. When restricted, it then insists that both list texts match an entry and rejects the
 * timing pairs the generation refuses, before it stores the value and closes.
 */
#include "app/doze_cycle_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/dialog_parts.h"
#include "app/dialog_validation.h"

const char CDozeCycleDlg::kSelectUpdateRate[] = "Select Update Rate From List";
const char CDozeCycleDlg::kSelectOnTime[] = "Select On Time From List";
const char CDozeCycleDlg::kInvalidSettings[] = "Invalid DozeCycle Settings";

namespace {

// Update rates beyond 8 s exist only on the second generation.
constexpr int kUpdateRatesFirstGeneration = 8;
constexpr int kUpdateRatesSecondGeneration = 10;

}  // namespace

CDozeCycleDlg::CDozeCycleDlg(int rxSoftwareGeneration, bool unrestricted, QWidget* parent,
                             const LowPower& shown)
    : QDialog(parent),
      generation_(rxSoftwareGeneration),
      unrestricted_(unrestricted),
      value_(shown) {
  setWindowTitle(QStringLiteral("DozeCycle Parameters"));
  const bool second = generation_ == 2;
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  layout->addLayout(left);

  DialogParts::AddRadioColumn(this, left, QStringLiteral("Mode"),
                              {"&Continuous", "&DozeCycle", "&Wake On Call"}, modes_);
  for (QRadioButton* mode : modes_) {
    connect(mode, &QRadioButton::clicked, this, &CDozeCycleDlg::UpdateEnabling);
  }
  // A powerMode outside 0 to 2 falls back to Continuous, so modes_ is only indexed within its
  // three entries.
  modes_[value_.powerMode >= 0 && value_.powerMode < 3 ? value_.powerMode : 0]->setChecked(true);

  auto* grid = new QGridLayout;
  // Each row returns its label, field and unit label, so UpdateEnabling can enable or hide a whole
  // row at once.
  auto addRow = [&](int row, const char* label, QWidget* field, const char* unit) {
    auto* text = new QLabel(QString::fromLatin1(label), this);
    text->setBuddy(field);
    auto* unitText = new QLabel(QString::fromLatin1(unit), this);
    grid->addWidget(text, row, 0);
    grid->addWidget(field, row, 1);
    grid->addWidget(unitText, row, 2);
    return std::vector<QWidget*>{text, field, unitText};
  };
  updateRate_ = new QComboBox(this);
  updateRate_->setEditable(true);
  updateRate_->setInsertPolicy(QComboBox::NoInsert);
  // Every generation starts with 1 to 10 s; any generation other than 2 is trimmed back to the
  // first 8 entries.
  for (int rate = 1; rate <= kUpdateRatesSecondGeneration; ++rate) {
    updateRate_->addItem(QString::number(rate));
  }
  // The first generation offers 1 to 8 s only.
  if (!second) {
    while (updateRate_->count() > kUpdateRatesFirstGeneration) {
      updateRate_->removeItem(updateRate_->count() - 1);
    }
  }
  // On an editable list this puts the stored text in the edit even when it matches no entry;
  // InList then catches it on Send.
  updateRate_->setCurrentText(QString::fromStdString(value_.updateRate));
  // Completion would turn a typed "50" into the entry "500" and send that.
  updateRate_->setCompleter(nullptr);
  onTime_ = new QComboBox(this);
  onTime_->setEditable(true);
  onTime_->setInsertPolicy(QComboBox::NoInsert);
  // On times run from 200 to 900 ms in steps of 100, for both generations.
  for (int ms = 200; ms <= 900; ms += 100) onTime_->addItem(QString::number(ms));
  onTime_->setCurrentText(QString::fromStdString(value_.onTime));
  onTime_->setCompleter(nullptr);
  maxOffTime_ = new QLineEdit(QString::number(value_.maxOffTime), this);
  maxSearchTime_ = new QLineEdit(QString::number(value_.maxSearchTime), this);
  timingControls_ = addRow(0, "&Update Rate:", updateRate_, "sec");
  for (QWidget* w : addRow(1, "&On Time:", onTime_, "msec")) timingControls_.push_back(w);
  maximumControls_ = addRow(2, "Maximum O&ff Time:", maxOffTime_, "msec");
  for (QWidget* w : addRow(3, "Maximum &Search Time:", maxSearchTime_, "msec")) {
    maximumControls_.push_back(w);
  }
  // The maximum rows exist for every generation but are visible only on the second; accept reads
  // them either way.
  for (QWidget* w : maximumControls_) w->setVisible(second);
  left->addLayout(grid);

  invalidBox_ = new QGroupBox(QStringLiteral("Invalid DC Settings"), this);
  auto* invalidRow = new QHBoxLayout(invalidBox_);
  // Generation 2 shows the one pair refused there (1 s with 700 to 900 ms). Generation 1 shows 3
  // to 8 s with 200 ms here, and 7 to 8 s with 300 ms in invalid2_, matching the check in accept.
  invalid1_ = new QLabel(
      second ? QStringLiteral("1\n\n\n700 - 900") : QStringLiteral("3  - 8\n\n\n200"), invalidBox_);
  invalid2_ = new QLabel(QStringLiteral("7 - 8\n\n\n300"), invalidBox_);
  invalid2_->setVisible(!second);
  invalidRow->addWidget(invalid1_);
  invalidRow->addWidget(invalid2_);
  left->addWidget(invalidBox_);

  send_ = DialogParts::AddSendCancelColumn(this, layout);

  UpdateEnabling();
  send_->setFocus(Qt::OtherFocusReason);
}

int CDozeCycleDlg::Mode() const {
  for (int mode = 0; mode < 3; ++mode) {
    if (modes_[mode]->isChecked()) return mode;
  }
  // Reached only when no radio is checked; this is treated as Continuous.
  return 0;
}

void CDozeCycleDlg::UpdateEnabling() {
  const bool dozeCycle = Mode() == 1;
  for (QWidget* w : timingControls_) w->setEnabled(dozeCycle);
  for (QWidget* w : maximumControls_) w->setEnabled(dozeCycle);
  // The box only explains what "Send" will refuse.
  invalidBox_->setVisible(dozeCycle && !unrestricted_);
}

void CDozeCycleDlg::ToggleUnrestricted() {
  unrestricted_ = !unrestricted_;
  UpdateEnabling();
}

void CDozeCycleDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    ToggleUnrestricted();
    return;
  }
  QDialog::mouseDoubleClickEvent(event);
}

bool CDozeCycleDlg::InList(const QComboBox* list) const {
  const QString text = list->currentText();
  for (int i = 0; i < list->count(); ++i) {
    // Only case is ignored, so "05" or " 5" does not match the entry "5" and is refused.
    if (text.compare(list->itemText(i), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

void CDozeCycleDlg::accept() {
  LowPower read;
  read.powerMode = Mode();
  read.updateRate = updateRate_->currentText().toStdString();
  read.onTime = onTime_->currentText().toStdString();
  // The maximum times are checked first, in every mode, even when their rows are hidden or
  // disabled.
  if (!DialogValidation::ReadUnsigned(maxOffTime_, read.maxOffTime)) return;
  if (!DialogValidation::ReadUnsigned(maxSearchTime_, read.maxSearchTime)) return;

  if (!unrestricted_) {
    if (!InList(updateRate_)) {
      DialogValidation::Refuse(updateRate_, kSelectUpdateRate);
      return;
    }
    if (!InList(onTime_)) {
      DialogValidation::Refuse(onTime_, kSelectOnTime);
      return;
    }
    if (read.powerMode == 1) {
      const int32_t rate = LeadingInteger(read.updateRate);
      const int32_t onTime = LeadingInteger(read.onTime);
      // Example: on generation 1, rate "4" with on time "200" is refused (200 ms with 3 s or
      // more). On generation 2, rate "1" with "700" is refused, while "600" passes.
      const bool rejected = generation_ == 2
                                ? rate == 1 && onTime > 600
                                : (onTime == 200 && rate >= 3) || (onTime == 300 && rate >= 7);
      if (rejected) {
        DialogValidation::Refuse(updateRate_, kInvalidSettings);
        return;
      }
    }
  }
  value_ = read;
  QDialog::accept();
}
