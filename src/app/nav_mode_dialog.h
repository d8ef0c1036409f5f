// "Navigation Mode Control": altitude hold, degraded modes, dead reckoning and track
// smoothing. Generation 2 receivers have no altitude constraint box and no coast
// timeout, and hold a fixed altitude only when told to hold it always.
#pragma once

#include <QDialog>

#include "protocol/command_encoders.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
struct ProgramState;

class CNavModeDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CNavModeDlg(const ProgramState& state, QWidget* parent = nullptr);

  NavigationMode value() const { return value_; }
  void accept() override;

 private:
  void UpdateEnabling();

  bool generation2_;
  QCheckBox* enable3d_;
  QCheckBox* altitudeConstraint_;
  QButtonGroup* holdMode_;
  QButtonGroup* altitudeSource_;
  QLineEdit* altitude_;
  QLabel* altitudeUnit_;
  QButtonGroup* degradedMode_;
  QLabel* degradedLabel_;
  QLineEdit* degradedTimeout_;
  QLabel* degradedUnit_;
  QLineEdit* coastTimeout_;
  QCheckBox* deadReckoning_;
  QLabel* drLabel_;
  QLineEdit* drTimeout_;
  QLabel* drUnit_;
  QCheckBox* trackSmoothing_;
  NavigationMode value_;
};
