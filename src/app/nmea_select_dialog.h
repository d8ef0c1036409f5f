// "Select NMEA Messages": which sentences the receiver outputs after the switch to
// NMEA, each with its rate, plus the baud rate, checksums and development data.
#pragma once

#include <QDialog>

#include "protocol/nmea_sentences.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QMouseEvent;
class QPushButton;

class CNmeaSelectDlg : public QDialog {
  Q_OBJECT

 public:
  // `nmeaSwitch`: the command line asked for "-nmea" or "/nmea".
  CNmeaSelectDlg(int rxSoftwareGeneration, bool nmeaSwitch, QWidget* parent = nullptr);

  // "Send": takes the rates of the selected messages; each must be 0 to 255.
  void accept() override;
  // "Set Defaults".
  void SetDefaults();
  // The hidden switch of the right double click: shows or hides "Enable Development
  // Data"; hiding it clears it.
  void ToggleDevelopmentData();

  // What the protocol switch sends, as of the last successful "Send".
  const NmeaSelection& value() const { return value_; }
  bool selected(int message) const { return selected_[message]; }

  QListWidget* messageList() const { return list_; }
  QComboBox* rateList(int message) const { return rates_[message]; }
  QComboBox* baudList() const { return baud_; }
  QCheckBox* checksumBox() const { return checksums_; }
  QCheckBox* developmentBox() const { return development_; }
  QPushButton* sendButton() const { return send_; }
  QPushButton* defaultsButton() const { return defaults_; }

  static const char* const kMessageNames[kNmeaMessageCount];
  static const char kRateOutOfRange[];
  static constexpr int kEntryHeight = 21;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  NmeaSelection value_;
  bool selected_[kNmeaMessageCount] = {};
  QListWidget* list_;
  QComboBox* rates_[kNmeaMessageCount];
  QComboBox* baud_;
  QCheckBox* checksums_;
  QCheckBox* development_;
  QPushButton* send_;
  QPushButton* defaults_;
};
