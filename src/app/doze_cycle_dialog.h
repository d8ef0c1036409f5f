// "DozeCycle Parameters": the receiver's power mode, its duty-cycle timing and, for the
// second generation, the acquisition limits. Refuses the timing combinations the
// receiver rejects unless started unrestricted (or toggled so by a right double click).
#pragma once

#include <QDialog>
#include <vector>

#include "protocol/command_encoders.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QPushButton;
class QRadioButton;
class QWidget;

class CDozeCycleDlg : public QDialog {
  Q_OBJECT

 public:
  // `unrestricted`: the command line asked for "-hfg" or "/edc". `shown`: the values the
  // controls start from; what the user sent last when the dialog comes back after the
  // duty-cycle check refused it.
  CDozeCycleDlg(int rxSoftwareGeneration, bool unrestricted, QWidget* parent = nullptr,
                const LowPower& shown = LowPower{});

  // "Send": reads and checks the controls; closes only when they pass.
  void accept() override;

  // What the controls held at the last successful "Send".
  const LowPower& value() const { return value_; }
  bool unrestricted() const { return unrestricted_; }

  // The hidden switch of the right double click.
  void ToggleUnrestricted();
  // Enables and shows the controls for the current mode.
  void UpdateEnabling();

  QRadioButton* modeButton(int mode) const { return modes_[mode]; }
  QComboBox* updateRateList() const { return updateRate_; }
  QComboBox* onTimeList() const { return onTime_; }
  QLineEdit* maxOffTimeEdit() const { return maxOffTime_; }
  QLineEdit* maxSearchTimeEdit() const { return maxSearchTime_; }
  QGroupBox* invalidSettingsBox() const { return invalidBox_; }
  QLabel* invalidText1() const { return invalid1_; }
  QLabel* invalidText2() const { return invalid2_; }
  QPushButton* sendButton() const { return send_; }

  static const char kSelectUpdateRate[];
  static const char kSelectOnTime[];
  static const char kInvalidSettings[];

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  int Mode() const;
  bool InList(const QComboBox* list) const;

  const int generation_;
  bool unrestricted_;
  LowPower value_;
  QRadioButton* modes_[3];
  QComboBox* updateRate_;
  QComboBox* onTime_;
  QLineEdit* maxOffTime_;
  QLineEdit* maxSearchTime_;
  std::vector<QWidget*> timingControls_;   // the two lists with their labels
  std::vector<QWidget*> maximumControls_;  // the two edits with their labels
  QGroupBox* invalidBox_;
  QLabel* invalid1_;
  QLabel* invalid2_;
  QPushButton* send_;
};
