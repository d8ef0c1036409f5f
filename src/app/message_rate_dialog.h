// "Set Message Rate": how often the receiver outputs one binary message, and whether
// it sends that message at once.
#pragma once

#include <QDialog>

#include "protocol/command_encoders.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CMessageRateDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CMessageRateDlg(QWidget* parent = nullptr);

  // "Send": the rate must be 0 to 30; the identifier comes from the selected entry.
  void accept() override;

  const MessageRate& value() const { return value_; }

  QComboBox* messageList() const { return message_; }
  QLineEdit* rateEdit() const { return rate_; }
  QCheckBox* sendNowBox() const { return sendNow_; }
  QPushButton* sendButton() const { return send_; }

  static constexpr uint8_t kRateMax = 30;

 private:
  // The selected entry, -1 when the text was typed rather than picked.
  int SelectedEntry() const;

  MessageRate value_;
  QComboBox* message_;
  QLineEdit* rate_;
  QCheckBox* sendNow_;
  QPushButton* send_;
};
