// "Static Navigation": switches the receiver's static navigation off or on.
#pragma once

#include <QDialog>

#include "protocol/command_encoders.h"

class QButtonGroup;

class CStaticNavDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CStaticNavDlg(QWidget* parent = nullptr);

  // What "Send" confirmed; the defaults before that.
  StaticNavigation value() const { return value_; }
  void accept() override;

 private:
  QButtonGroup* mode_;
  StaticNavigation value_;
};
