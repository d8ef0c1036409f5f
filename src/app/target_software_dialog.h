// "Selection of Target Receiver Software": "Corvane I" confirms (generation 1, and the
// "Auto-detection" box is stored); "Corvane II", Esc and the close box choose
// generation 2 and leave the auto-detection flag as it was.
#pragma once

#include <QDialog>

struct ProgramState;
class QCheckBox;
class QPushButton;

class CTargetSoftwareDialog : public QDialog {
  Q_OBJECT

 public:
  CTargetSoftwareDialog(ProgramState& state, QWidget* parent = nullptr);

  void accept() override;
  void reject() override;

  QCheckBox* autoDetectionBox() const { return autoDetection_; }
  QPushButton* generationOneButton() const { return one_; }
  QPushButton* generationTwoButton() const { return two_; }

 private:
  ProgramState& state_;
  QCheckBox* autoDetection_;
  QPushButton* one_;
  QPushButton* two_;
};
