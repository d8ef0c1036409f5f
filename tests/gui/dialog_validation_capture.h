// Captures the dialogs' message boxes instead of showing them, for the dialog tests.
#pragma once

#include <QString>
#include <QStringList>

#include "app/dialog_validation.h"

class DialogMessageCapture {
 public:
  DialogMessageCapture() {
    DialogValidation::showValidationMessage = [this](QWidget*, const QString& text) {
      warnings.append(text);
    };
    DialogValidation::showStopMessage = [this](QWidget*, const QString& text) {
      stops.append(text);
    };
    DialogValidation::showInformationMessage = [this](QWidget*, const QString& text) {
      informations.append(text);
    };
  }
  ~DialogMessageCapture() { DialogValidation::RestoreMessageBoxes(); }
  DialogMessageCapture(const DialogMessageCapture&) = delete;
  DialogMessageCapture& operator=(const DialogMessageCapture&) = delete;

  void Clear() {
    warnings.clear();
    stops.clear();
    informations.clear();
  }
  // The only message shown since the last Clear, or a note of how many there were.
  QString Only() const {
    const QStringList all = warnings + stops + informations;
    return all.size() == 1 ? all.front() : QString("<%1 messages>").arg(all.size());
  }

  QStringList warnings;
  QStringList stops;
  QStringList informations;
};
