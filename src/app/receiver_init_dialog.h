// "Receiver Initialization": approximate position, clock, time, channels, reset mode
// and the extra messages to enable. Starts from the "ReceiverInit" settings and stores
// them back on "Send"; the caller then initialises the receiver from the settings.
#pragma once

#include <QDialog>
#include <functional>

#include "protocol/command_encoders.h"

class Profile;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct ProgramState;

class CReceiverInitDlg : public QDialog {
  Q_OBJECT

 public:
  // `showDevelopmentNmea`: the "-nmea" switch, which offers the development NMEA box
  // from the start.
  CReceiverInitDlg(Profile& profile, const ProgramState& state, bool showDevelopmentNmea,
                   QWidget* parent = nullptr);

  static const char kChannelsMessage[];

  // What "Send" stored; time of week in hundredths of a second.
  NavigationInitialization value() const { return value_; }

  // Reads the controls, refuses bad entries with the focus on the field, stores the
  // settings and closes.
  void accept() override;

  // Fills X, Y, Z and Clock from the first four lines of a position file. False, after
  // telling the user, when the file cannot be read.
  bool LoadPositionFile(const QString& path);
  // Asks for the position file on "Load..."; empty when cancelled. Tests replace it.
  std::function<QString()> choosePositionFile;

 protected:
  // A right-button double click shows or hides "Enable Development NMEA".
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void FillControls();
  void UpdateEnabling();

  Profile& profile_;
  bool generation2_;
  QLineEdit* x_;
  QLineEdit* y_;
  QLineEdit* z_;
  QLineEdit* clock_;
  QCheckBox* useDosTime_;
  QLabel* weekLabel_;
  QLineEdit* week_;
  QLabel* towLabel_;
  QLineEdit* tow_;
  QLabel* towUnit_;
  QLineEdit* channels_;
  QButtonGroup* resetMode_;
  QCheckBox* rawTrack_;
  QCheckBox* developmentData_;
  QCheckBox* developmentNmea_;
  QPushButton* send_;
  NavigationInitialization value_;
};
