/*
 * Builds a modal form that shows the tracking view's orientation, a colour legend and the two
 * circle scales, and checks the edited values before it closes. The constructor copies the
 * starting values into the members, so the getters return them unchanged when the dialog is
 * cancelled; accept overwrites them only after every check passes. The position field is shown but
 * disabled, so the value accept reads from it is the one passed in.
 */
#include "views/tracking_config_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/app_services.h"

namespace {

// A label for a long explanation, wrapped to the dialog's width rather than widening it.
QLabel* WrappedText(const char* text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  return label;
}

}  // namespace

CTrackingConfigDialog::CTrackingConfigDialog(AppServices& services, int orientation,
                                             double outerVelocity, int outerPosition,
                                             QWidget* parent)
    : QDialog(parent),
      services_(services),
      orientation_(orientation),
      outerVelocity_(outerVelocity),
      outerPosition_(outerPosition) {
  setWindowTitle("Tracking View Configuration");
  auto* layout = new QVBoxLayout(this);

  auto* orientationBox = new QGroupBox("Orientation");
  auto* orientationLayout = new QHBoxLayout(orientationBox);
  northUp_ = new QRadioButton("&North Up");
  // Object names let the controls be found by name, for instance with findChild.
  northUp_->setObjectName("northUp");
  headingUp_ = new QRadioButton("&Heading Up");
  headingUp_->setObjectName("headingUp");
  orientationLayout->addWidget(northUp_);
  orientationLayout->addWidget(headingUp_);
  (orientation == 1 ? headingUp_ : northUp_)->setChecked(true);
  layout->addWidget(orientationBox);

  auto* satellites = new QGroupBox("Satellite Information");
  auto* grid = new QGridLayout(satellites);
  // Each legend entry is a colour name in column 0 and its meaning in column 1, one row each.
  const char* colours[][2] = {{"Green:", "Satellite with lock, used in calculation"},
                              {"Blue:", "Satellite with lock, not used"},
                              {"Red:", "Satellite without lock, not used"}};
  for (int i = 0; i < 3; ++i) {
    grid->addWidget(new QLabel(colours[i][0]), i, 0);
    grid->addWidget(new QLabel(colours[i][1]), i, 1);
  }
  // The two notes below the legend span both columns.
  grid->addWidget(new QLabel("Outer circle represents the horizon (Elevation=0)"), 3, 0, 1, 2);
  grid->addWidget(new QLabel("Center point is directly overhead (Elevation=90)"), 4, 0, 1, 2);
  layout->addWidget(satellites);

  auto* positions = new QGroupBox("True and Measured Position Information");
  auto* positionLayout = new QVBoxLayout(positions);
  positionLayout->addWidget(WrappedText(
      "Arrowhead represents true direction of travel and velocity, where the outer circle "
      "represents the velocity entered below, and the inner circle is half that."));
  auto* velocityRow = new QHBoxLayout;
  velocityRow->addWidget(new QLabel("Outer circle velocity:"));
  // Fields start with QString::number of the passed values, so 2.5 shows as "2.5".
  velocity_ = new QLineEdit(QString::number(outerVelocity));
  velocity_->setObjectName("velocity");
  velocityRow->addWidget(velocity_);
  velocityRow->addWidget(new QLabel("m/s"));
  positionLayout->addLayout(velocityRow);
  QLabel* xText = WrappedText(
      "X represents the measured direction of travel and position, where the outer circle "
      "represents the distance entered below, and the inner circle is half that.");
  positionLayout->addWidget(xText);
  auto* positionRow = new QHBoxLayout;
  auto* positionLabel = new QLabel("Outer circle position:");
  position_ = new QLineEdit(QString::number(outerPosition));
  position_->setObjectName("position");
  auto* metres = new QLabel("m");
  positionRow->addWidget(positionLabel);
  positionRow->addWidget(position_);
  positionRow->addWidget(metres);
  positionLayout->addLayout(positionRow);
  // The position scale is shown but not offered for change.
  for (QWidget* w : {static_cast<QWidget*>(xText), static_cast<QWidget*>(positionLabel),
                     static_cast<QWidget*>(position_), static_cast<QWidget*>(metres)}) {
    // Disabled widgets keep their text, so position_ still holds the passed value that accept
    // checks.
    w->setEnabled(false);
  }
  layout->addWidget(positions);

  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton("OK");
  // As the default button, OK is pressed by Enter in a field, which runs accept's checks.
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel");
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  // The overridden accept is connected, so OK always goes through the checks.
  connect(ok, &QPushButton::clicked, this, &CTrackingConfigDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &CTrackingConfigDialog::reject);
}

void CTrackingConfigDialog::Refuse(QLineEdit* field, const char* text) {
  // After the message, the field gets focus with its text selected, so typing replaces the refused
  // value.
  services_.MessageBox(text, kBoxOk | kBoxIconExclamation);
  field->setFocus();
  field->selectAll();
}

void CTrackingConfigDialog::accept() {
  bool ok = false;
  // Trimmed first, so surrounding spaces do not fail the conversion; empty or non-numeric text
  // sets ok to false.
  const double velocity = velocity_->text().trimmed().toDouble(&ok);
  // Returning before QDialog::accept keeps the dialog open and the members unchanged.
  if (!ok) return Refuse(velocity_, "Please enter a number.");
  // Both bounds are accepted: 0.01 and 2000 pass, while 0.005 is refused.
  if (velocity < kVelocityMin || velocity > kVelocityMax)
    return Refuse(velocity_, "Please enter a number between 0.01 and 2000.");
  const int position = position_->text().trimmed().toInt(&ok);
  // toInt refuses fractions, so "2.5" gets this message too.
  if (!ok || position < kPositionMin || position > kPositionMax)
    return Refuse(position_, "Please enter an integer between 2 and 2000.");
  // Heading up is stored as 1 and north up as 0, matching the constructor's reading of
  // orientation.
  orientation_ = headingUp_->isChecked() ? 1 : 0;
  outerVelocity_ = velocity;
  outerPosition_ = position;
  QDialog::accept();
}
