/*
 * Loads and saves the TCP output settings in the profile's "Network Output" section and edits them
 * in a dialog. Load replaces an empty address or a port outside 1 to 65535 with the defaults. On
 * OK the dialog reads its widgets through Settings, formats them with ListenText and closes only
 * when ParseListenAddress accepts the result. The dialog itself never calls Save.
 */
#include "app/network_output_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/nmea_tcp_server.h"
#include "platform/profile.h"

namespace {
constexpr char kSection[] = "Network Output";
}  // namespace

NetworkOutputSettings NetworkOutputSettings::Load(Profile& profile) {
  NetworkOutputSettings s;
  // Any nonzero stored value counts as enabled; Save writes only 1 or 0.
  s.enabled = profile.GetInt(kSection, "Enabled", 0) != 0;
  s.address = profile.GetText(kSection, "Address", kNmeaTcpDefaultAddress);
  if (s.address.empty()) s.address = kNmeaTcpDefaultAddress;
  s.port = profile.GetInt(kSection, "Port", kNmeaTcpDefaultPort);
  if (s.port < 1 || s.port > 65535) s.port = kNmeaTcpDefaultPort;
  return s;
}

void NetworkOutputSettings::Save(Profile& profile) const {
  profile.WriteInt(kSection, "Enabled", enabled ? 1 : 0);
  profile.WriteText(kSection, "Address", address);
  profile.WriteInt(kSection, "Port", port);
}

// An address that contains a colon is taken as IPv6 and wrapped in brackets, so the colon before
// the port stays unambiguous: "::1" and 10110 give "[::1]:10110".
std::string NetworkOutputSettings::ListenText() const {
  const bool v6 = address.find(':') != std::string::npos;
  return (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

NetworkOutputDialog::NetworkOutputDialog(const NetworkOutputSettings& settings, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Network Output"));
  auto* layout = new QVBoxLayout(this);
  enabled_ = new QCheckBox(QStringLiteral("&Send NMEA sentences over TCP"), this);
  enabled_->setChecked(settings.enabled);
  layout->addWidget(enabled_);
  auto* form = new QFormLayout;
  address_ = new QLineEdit(QString::fromStdString(settings.address), this);
  address_->setToolTip(QStringLiteral("127.0.0.1 serves this machine only; 0.0.0.0 every network"));
  form->addRow(QStringLiteral("&Address:"), address_);
  port_ = new QSpinBox(this);
  port_->setRange(1, 65535);
  port_->setValue(settings.port);
  form->addRow(QStringLiteral("&Port:"), port_);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // Replacing this function changes how a refused OK is reported without changing accept.
  refuse = [this](const QString& text) {
    QMessageBox::warning(this, QStringLiteral("Network Output"), text);
  };
}

NetworkOutputSettings NetworkOutputDialog::Settings() const {
  NetworkOutputSettings s;
  s.enabled = enabled_->isChecked();
  // Spaces are trimmed first, so " [::1] " becomes "::1" once the brackets below are stripped.
  // "[]" alone has only two characters and is left as it is.
  s.address = address_->text().trimmed().toStdString();
  // Brackets typed around an IPv6 address are not part of it.
  if (s.address.size() > 2 && s.address.front() == '[' && s.address.back() == ']')
    s.address = s.address.substr(1, s.address.size() - 2);
  s.port = port_->value();
  return s;
}

void NetworkOutputDialog::accept() {
  const NetworkOutputSettings s = Settings();
  std::string address, error;
  uint16_t port = 0;
  // Checks the same text that the settings would listen on. A bad address keeps the dialog open
  // and shows the parser's error message.
  if (!ParseListenAddress(s.ListenText(), &address, &port, &error)) {
    refuse(QString::fromStdString(error));
    return;
  }
  QDialog::accept();
}
