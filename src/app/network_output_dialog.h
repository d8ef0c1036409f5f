// "Network Output": whether NMEA sentences go out over TCP, and on which address and
// port. The settings live in the profile's "Network Output" section.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class Profile;
class QCheckBox;
class QLineEdit;
class QSpinBox;

struct NetworkOutputSettings {
  bool enabled = false;
  std::string address;  // numeric IPv4 or IPv6 address
  int port = 0;

  static NetworkOutputSettings Load(Profile& profile);
  void Save(Profile& profile) const;
  // "127.0.0.1:10110", "[::1]:10110".
  std::string ListenText() const;
};

class NetworkOutputDialog : public QDialog {
 public:
  NetworkOutputDialog(const NetworkOutputSettings& settings, QWidget* parent = nullptr);

  NetworkOutputSettings Settings() const;
  void accept() override;

  QCheckBox* enabledBox() const { return enabled_; }
  QLineEdit* addressEdit() const { return address_; }
  QSpinBox* portBox() const { return port_; }

  // Set to show the reason OK was refused; a message box by default.
  std::function<void(const QString&)> refuse;

 private:
  QCheckBox* enabled_;
  QLineEdit* address_;
  QSpinBox* port_;
};
