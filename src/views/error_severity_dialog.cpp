/*
 * A modal dialog of three check boxes, one per error severity class, with OK and Cancel in a
 * column on the right. The boxes start from the constructor's flags. The getters read the boxes'
 * live state, so a caller reads them after exec returns Accepted.
 */
#include "views/error_severity_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QCheckBox* AddBox(QVBoxLayout* boxes, const char* name, const char* text, bool checked) {
  auto* box = new QCheckBox(text);
  box->setObjectName(name);
  box->setChecked(checked);
  boxes->addWidget(box);
  return box;
}

}  // namespace

ErrorSeverityDialog::ErrorSeverityDialog(bool notifications, bool warnings, bool alerts,
                                         QWidget* parent)
    : QDialog(parent) {
  setWindowTitle("Select Errors to Display");
  // The boxes stack at the top and the stretch takes the spare height; the stretch factor 1 below
  // gives this column the spare width.
  auto* boxes = new QVBoxLayout;
  notifications_ =
      AddBox(boxes, "notifications", "Notification      (least severe)", notifications);
  warnings_ = AddBox(boxes, "warnings", "Warnings", warnings);
  alerts_ = AddBox(boxes, "alerts", "Alert                (most severe)", alerts);
  boxes->addStretch();

  auto* ok = new QPushButton("OK");
  ok->setObjectName("ok");
  // OK is the default button, so Return accepts.
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel");
  cancel->setObjectName("cancel");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch();

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(boxes, 1);
  layout->addLayout(buttons);
}

bool ErrorSeverityDialog::notifications() const {
  return notifications_->isChecked();
}
bool ErrorSeverityDialog::warnings() const {
  return warnings_->isChecked();
}
bool ErrorSeverityDialog::alerts() const {
  return alerts_->isChecked();
}
