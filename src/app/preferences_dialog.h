// "Preferences": signal graph type, tracking orientation, map scale and centring, and
// two hidden timer options. "Save" stores the five sections and tells the documents
// (1029) so that the views and the measured feed re-read them.
#pragma once

#include <QDialog>

#include "document/data_source_settings.h"

class AppServices;
class Profile;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CPreferencesDialog : public QDialog {
  Q_OBJECT

 public:
  CPreferencesDialog(Profile& profile, AppServices& services, QWidget* parent = nullptr);

  // Validates; on success saves, broadcasts 1029 and closes.
  void accept() override;

  QRadioButton* barButton() const { return bar_; }
  QRadioButton* lineButton() const { return line_; }
  QRadioButton* northUpButton() const { return northUp_; }
  QRadioButton* headingUpButton() const { return headingUp_; }
  QLineEdit* scaleEdit() const { return scale_; }
  QCheckBox* centeredBox() const { return centered_; }
  QLineEdit* timerDelayEdit() const { return timerDelay_; }
  QCheckBox* externalTimerBox() const { return externalTimer_; }

 private:
  bool Refuse(QWidget* field, const std::string& text);

  Profile& profile_;
  AppServices& services_;
  DataSourceSettings settings_;
  QRadioButton* bar_;
  QRadioButton* line_;
  QRadioButton* northUp_;
  QRadioButton* headingUp_;
  QLineEdit* scale_;
  QCheckBox* centered_;
  QLineEdit* timerDelay_;
  QCheckBox* externalTimer_;
};
