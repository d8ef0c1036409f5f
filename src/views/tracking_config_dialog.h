// "Tracking View Configuration": orientation of the sky plot and the speed and
// distance its outer circle stands for.
#pragma once

#include <QDialog>

class AppServices;
class QLineEdit;
class QRadioButton;

class CTrackingConfigDialog : public QDialog {
 public:
  static constexpr double kVelocityMin = 0.01;
  static constexpr double kVelocityMax = 2000;
  static constexpr int kPositionMin = 2;
  static constexpr int kPositionMax = 2000;

  CTrackingConfigDialog(AppServices& services, int orientation, double outerVelocity,
                        int outerPosition, QWidget* parent = nullptr);

  int orientation() const { return orientation_; }
  double outerVelocity() const { return outerVelocity_; }
  int outerPosition() const { return outerPosition_; }

  // Refuses values out of range with the usual message and stays open.
  void accept() override;

 private:
  void Refuse(QLineEdit* field, const char* text);

  AppServices& services_;
  QRadioButton* northUp_;
  QRadioButton* headingUp_;
  QLineEdit* velocity_;
  QLineEdit* position_;
  int orientation_;
  double outerVelocity_;
  int outerPosition_;
};
