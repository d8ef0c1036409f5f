/*
 * Builds the Set Message Rate dialog and checks its input on Send. The dialog has a combo of known
 * messages, a rate edit and a send-now box, with Send and Cancel stacked on the right. The edits
 * start from value_'s defaults. accept reads them into a temporary MessageRate and stores it in
 * value_ only when the rate parses, so a failed Send or a Cancel leaves value_ unchanged.
 */
#include "app/message_rate_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialog_validation.h"

CMessageRateDlg::CMessageRateDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Set Message Rate"));
  auto* layout = new QHBoxLayout(this);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);

  auto* messageLabel = new QLabel(QStringLiteral("&Select Message:"), this);
  message_ = new QComboBox(this);
  message_->setEditable(true);
  // Typed text never becomes a new entry, which is why SelectedEntry compares the text with the
  // item at the current index.
  message_->setInsertPolicy(QComboBox::NoInsert);
  for (const char* entry : kMessageRateEntryTexts) message_->addItem(QString::fromLatin1(entry));
  message_->setCurrentIndex(0);
  messageLabel->setBuddy(message_);
  grid->addWidget(messageLabel, 0, 0, 1, 2);
  grid->addWidget(message_, 1, 0, 1, 2);

  auto* rateLabel = new QLabel(QStringLiteral("&Enter Message Update Rate:"), this);
  rate_ = new QLineEdit(QString::number(value_.rate), this);
  rateLabel->setBuddy(rate_);
  grid->addWidget(rateLabel, 2, 0, 1, 2);
  grid->addWidget(rate_, 3, 0);
  grid->addWidget(new QLabel(QStringLiteral("(range: 0 - 30)"), this), 3, 1);
  sendNow_ = new QCheckBox(QStringLiteral("Send Message &Now"), this);
  sendNow_->setChecked(value_.sendNow);
  grid->addWidget(sendNow_, 4, 0, 1, 2);

  auto* buttons = new QVBoxLayout;
  send_ = new QPushButton(QStringLiteral("Send"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  send_->setDefault(true);
  buttons->addWidget(send_);
  buttons->addWidget(cancel);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(send_, &QPushButton::clicked, this, &CMessageRateDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CMessageRateDlg::reject);
}

int CMessageRateDlg::SelectedEntry() const {
  const int index = message_->currentIndex();
  // If entry 2 was picked and its text then edited, currentText no longer matches itemText(2), and
  // -1 is returned.
  if (index < 0 || message_->currentText() != message_->itemText(index)) return -1;
  return index;
}

void CMessageRateDlg::accept() {
  MessageRate read;
  // A rate that does not read as 0 to kRateMax returns here, so the dialog stays open and value_
  // is untouched.
  if (!DialogValidation::ReadByte(rate_, 0, kRateMax, read.rate)) return;
  read.messageId = MessageRateIdAt(SelectedEntry());
  read.sendNow = sendNow_->isChecked();
  value_ = read;
  QDialog::accept();
}
