/*
 * Builds the pieces several command dialogs share: a "Send"/"Cancel" button row, the same two
 * buttons as a column, and a titled box of exclusive radio buttons. Each helper parents its new
 * widgets to the dialog, adds them to the caller's layout and wires them to the dialog's accept
 * and reject. The returned pointers let callers adjust these widgets later.
 */
#include "app/dialog_parts.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

QPushButton* DialogParts::AddSendCancelRow(QDialog* dialog, QBoxLayout* layout) {
  auto* buttons = new QDialogButtonBox(dialog);
  // The AcceptRole and RejectRole buttons make the box emit `accepted` and `rejected`, which are
  // connected to the dialog below. Any accept override therefore still runs.
  QPushButton* send = buttons->addButton("Send", QDialogButtonBox::AcceptRole);
  send->setObjectName("sendButton");
  send->setDefault(true);
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole)->setObjectName("cancelButton");
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  layout->addWidget(buttons);
  return send;
}

QPushButton* DialogParts::AddSendCancelColumn(QDialog* dialog, QBoxLayout* layout) {
  auto* buttons = new QVBoxLayout;
  auto* send = new QPushButton(QStringLiteral("Send"), dialog);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
  send->setDefault(true);
  buttons->addWidget(send);
  buttons->addWidget(cancel);
  // The stretch goes after the buttons, so they stay at the top of the column when the dialog is
  // taller than they need.
  buttons->addStretch();
  layout->addLayout(buttons);
  QObject::connect(send, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return send;
}

// `buttons` must have room for at least `names.size()` pointers. No button starts out checked.
QGroupBox* DialogParts::AddRadioColumn(QDialog* dialog, QBoxLayout* layout, const QString& title,
                                       std::initializer_list<const char*> names,
                                       QRadioButton** buttons) {
  auto* box = new QGroupBox(title, dialog);
  auto* column = new QVBoxLayout(box);
  // The group is owned by the dialog, so it lives exactly as long as the buttons it makes
  // exclusive.
  auto* group = new QButtonGroup(dialog);
  int id = 0;
  for (const char* name : names) {
    buttons[id] = new QRadioButton(QString::fromLatin1(name), box);
    group->addButton(buttons[id], id);
    column->addWidget(buttons[id]);
    ++id;
  }
  layout->addWidget(box);
  return box;
}
