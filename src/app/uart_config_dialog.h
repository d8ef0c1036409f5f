// "UART Configuration": protocol and line parameters of all four receiver UARTs in one
// message, and which of them the PC is linked to (so the host port can follow a baud
// change). Each row's "Set" box decides whether that UART is changed at all.
#pragma once

#include <QDialog>

#include "protocol/command_encoders.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
struct ProgramState;

class CUartConfigDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CUartConfigDlg(const ProgramState& state, QWidget* parent = nullptr);

  static const char kHelpText[];

  // The rows as "Send" read them.
  UartConfiguration value() const { return value_; }
  // The encoded configuration message (165 or 182); empty until "Send" succeeds.
  const Payload& message() const { return message_; }

  // Checks every row, clashes and that something is set; each failure shows its
  // message with the stop icon and keeps the dialog open.
  void accept() override;

 private:
  struct Row {
    QCheckBox* set;
    QComboBox* protocol;
    QComboBox* baud;
    QComboBox* dataBits;
    QComboBox* parity;
    QComboBox* stopBits;
  };
  void ApplyRowRule(int i);
  UartRow ReadRow(int i) const;

  int generation_;
  Row rows_[kUartCount];
  QButtonGroup* link_;
  UartConfiguration value_;
  Payload message_;
};
