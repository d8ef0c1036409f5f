/*
 * Disable and Enable are radio buttons with ids 0 and 1, initially chosen from the default value's
 * enable field; the choice is stored into value_ only when Send accepts.
 */
#include "app/static_nav_dialog.h"

#include "app/dialog_parts.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

CStaticNavDlg::CStaticNavDlg(QWidget* parent) : QDialog(parent), mode_(new QButtonGroup(this)) {
  setWindowTitle("Static Navigation");
  auto* layout = new QVBoxLayout(this);
  const char* const names[] = {"Disable", "Enable"};
  for (int i = 0; i < 2; ++i) {
    auto* radio = new QRadioButton(names[i], this);
    radio->setObjectName(i == 0 ? "disableRadio" : "enableRadio");
    mode_->addButton(radio, i);
    layout->addWidget(radio);
  }
  mode_->button(value_.enable)->setChecked(true);

  DialogParts::AddSendCancelRow(this, layout);
}

void CStaticNavDlg::accept() {
  // Any id other than 1 is stored as 0, meaning disabled.
  value_.enable = static_cast<uint8_t>(mode_->checkedId() == 1 ? 1 : 0);
  QDialog::accept();
}
