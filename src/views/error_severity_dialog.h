// "Select Errors to Display": which severity classes the error view shows.
#pragma once

#include <QDialog>

class QCheckBox;

class ErrorSeverityDialog : public QDialog {
 public:
  ErrorSeverityDialog(bool notifications, bool warnings, bool alerts, QWidget* parent = nullptr);

  bool notifications() const;
  bool warnings() const;
  bool alerts() const;

 private:
  QCheckBox* notifications_;
  QCheckBox* warnings_;
  QCheckBox* alerts_;
};
