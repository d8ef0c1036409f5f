/*
 * Lays out the shared frame of the mask dialogs: the two intro lines, a three-column grid of
 * label, edit and unit for tracking and navigation, then the Send and Cancel row.
 */
#include "app/mask_pair_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/dialog_parts.h"

CMaskPairDlg::CMaskPairDlg(const QString& title, const QString& intro1, const QString& intro2,
                           const QString& unit, QWidget* parent)
    : QDialog(parent), tracking_(new QLineEdit(this)), navigation_(new QLineEdit(this)) {
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(intro1, this));
  layout->addWidget(new QLabel(intro2, this));

  auto* grid = new QGridLayout;
  auto* trackingLabel = new QLabel("Tracking", this);
  auto* trackingUnit = new QLabel(unit, this);
  // Object names let the two edits be found by name.
  tracking_->setObjectName("trackingEdit");
  navigation_->setObjectName("navigationEdit");
  grid->addWidget(trackingLabel, 0, 0);
  grid->addWidget(tracking_, 0, 1);
  grid->addWidget(trackingUnit, 0, 2);
  grid->addWidget(new QLabel("Navigation", this), 1, 0);
  grid->addWidget(navigation_, 1, 1);
  grid->addWidget(new QLabel(unit, this), 1, 2);
  layout->addLayout(grid);
  // The label and unit are disabled along with the edit, so the whole tracking row is greyed; the
  // navigation row stays enabled.
  for (QWidget* w : {static_cast<QWidget*>(trackingLabel), static_cast<QWidget*>(tracking_),
                     static_cast<QWidget*>(trackingUnit)}) {
    w->setEnabled(false);
  }

  DialogParts::AddSendCancelRow(this, layout);
}
