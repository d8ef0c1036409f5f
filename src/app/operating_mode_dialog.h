// "Switch Operating Mode": normal operation or one of the two test modes, with the test
// period and the satellite all channels track.
#pragma once

#include <QDialog>

#include "protocol/command_encoders.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class COperatingModeDlg : public QDialog {
  Q_OBJECT

 public:
  explicit COperatingModeDlg(QWidget* parent = nullptr);

  // "Send": both ranges are checked in every mode, also while their edits are disabled.
  void accept() override;

  const OperatingMode& value() const { return value_; }

  // The test edits are enabled only for "Test 1" and "Test 2".
  void UpdateEnabling();

  QRadioButton* modeButton(int mode) const { return modes_[mode]; }
  QLineEdit* periodEdit() const { return period_; }
  QLineEdit* satelliteEdit() const { return satellite_; }
  QPushButton* sendButton() const { return send_; }

  static constexpr uint32_t kPeriodMin = 1;
  static constexpr uint32_t kPeriodMax = 60000;
  static constexpr uint32_t kSatelliteMin = 1;
  static constexpr uint32_t kSatelliteMax = 32;

 private:
  int Mode() const;

  OperatingMode value_;
  QRadioButton* modes_[3];
  QLineEdit* period_;
  QLineEdit* satellite_;
  QWidget* testControls_[5];
  QPushButton* send_;
};
