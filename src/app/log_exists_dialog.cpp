/*
 * Three-button question shown when the log file already exists. Each button records its answer and
 * closes the dialog.
 */
#include "app/log_exists_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

const char CLogExistsDialog::kQuestion[] =
    "This file currently exists.  Do you wish to overwrite it, append to it or select another "
    "file?";

CLogExistsDialog::CLogExistsDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Corvane Demo"));
  auto* layout = new QVBoxLayout(this);
  auto* question = new QLabel(QString::fromLatin1(kQuestion), this);
  question->setWordWrap(true);
  layout->addWidget(question);

  auto* buttons = new QHBoxLayout;
  overwrite_ = new QPushButton(QStringLiteral("&Overwrite"), this);
  append_ = new QPushButton(QStringLiteral("&Append"), this);
  reselect_ = new QPushButton(QStringLiteral("&Reselect"), this);
  // Default button, so Enter overwrites.
  overwrite_->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(overwrite_);
  buttons->addWidget(append_);
  buttons->addWidget(reselect_);
  layout->addLayout(buttons);

  connect(overwrite_, &QPushButton::clicked, this, [this] { Choose(kOverwrite); });
  connect(append_, &QPushButton::clicked, this, [this] { Choose(kAppend); });
  connect(reselect_, &QPushButton::clicked, this, [this] { Choose(kReselect); });
}

void CLogExistsDialog::Choose(Answer answer) {
  answer_ = answer;
  // Reselect closes as Rejected and the other two as Accepted. A dialog closed by Escape or the
  // title bar keeps the initial kReselect answer.
  done(answer == kReselect ? Rejected : Accepted);
}
