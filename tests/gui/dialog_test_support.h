// Shared pieces of the command dialog tests.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QtTest>
#include <initializer_list>

#include "app/dialog_validation.h"
#include "dialog_validation_capture.h"
#include "protocol/command_encoders.h"

// Payloads as byte arrays, so that a failed comparison shows both sides.
inline QByteArray Bytes(const Payload& payload) {
  return QByteArray(reinterpret_cast<const char*>(payload.data()),
                    static_cast<qsizetype>(payload.size()));
}

inline QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

// From now on the validation warnings land in `messages` (emptied first) instead of a
// message box; DialogValidation::RestoreMessageBoxes() ends it.
inline void CaptureValidationMessages(QStringList& messages) {
  messages.clear();
  DialogValidation::showValidationMessage = [&messages](QWidget*, const QString& text) {
    messages << text;
  };
}

// Types `text` into the edit named `field` and presses "Send": the dialog must show
// `message` and nothing else, stay open, and put the focus on the field if it can take
// it (a disabled one cannot).
inline void ExpectRefusal(QDialog& dialog, const QString& field, const QString& text,
                          const QString& message) {
  DialogMessageCapture capture;
  auto* edit = dialog.findChild<QLineEdit*>(field);
  QVERIFY(edit != nullptr);
  edit->setText(text);
  dialog.findChild<QPushButton*>("sendButton")->click();
  QCOMPARE(capture.Only(), message);
  QCOMPARE(dialog.result(), int(QDialog::Rejected));
  QCOMPARE(dialog.focusWidget() == edit, edit->isEnabled());
}
