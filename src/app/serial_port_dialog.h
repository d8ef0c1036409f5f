// The receiver's serial port parameters, in two variants: the main port (the one the
// PC talks to; starts from the stored port settings and, without developer options,
// only lets the baud rate change) and the DGPS port (starts from 9600 8N1).
#pragma once

#include <QDialog>

#include "protocol/command_encoders.h"

class Profile;
class QComboBox;
struct ProgramState;

class CSerialPortDlg : public QDialog {
  Q_OBJECT

 public:
  enum Variant { kMainPort = 0, kDgpsPort = 1 };

  CSerialPortDlg(int variant, const Profile& profile, const ProgramState& state,
                 bool developerOptions, QWidget* parent = nullptr);

  int variant() const { return variant_; }
  // The four list texts "Send" confirmed.
  SerialPortTexts value() const { return value_; }
  // A list left without a selection (a stored value none of its entries begins with)
  // is refused rather than sent as an empty text.
  void accept() override;

 private:
  int variant_;
  QComboBox* baud_;
  QComboBox* dataBits_;
  QComboBox* stopBits_;
  QComboBox* parity_;
  SerialPortTexts value_;
};
