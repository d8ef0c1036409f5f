// "DGPS Source": where the receiver takes its differential corrections from, with the
// beacon receiver's frequency and bit rate (each may be left to an automatic scan).
#pragma once

#include <QDialog>

#include "protocol/command_encoders.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CDgpsSourceDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CDgpsSourceDlg(QWidget* parent = nullptr);

  DgpsSource value() const { return value_; }
  // The frequency must be 283500 to 325000 Hz, also while it is disabled.
  void accept() override;

 private:
  void UpdateEnabling();

  QButtonGroup* source_;
  QLabel* autoScan_;
  QCheckBox* autoFrequency_;
  QCheckBox* autoBitRate_;
  QLineEdit* frequency_;
  QComboBox* bitRate_;
  DgpsSource value_;
};
