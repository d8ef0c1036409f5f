// The serial ports of this machine as users recognise them: the stable
// /dev/serial/by-id names udev gives USB adapters, and the vendor, product and serial
// number the adapter reports. Everything is read below a root path ("/" on a running
// system) so that tests can build their own /dev and /sys trees.
#pragma once

#include <string>
#include <vector>

struct SerialPortInfo {
  std::string device;  // "/dev/ttyUSB0"
  std::string byId;    // "/dev/serial/by-id/usb-..."; empty when udev made none
  // From the USB device in sysfs; empty for ports that are not on USB.
  std::string vendorId;   // "0403"
  std::string productId;  // "6001"
  std::string manufacturer, product, serial;
};

// ttyUSB*, ttyACM*, then ttyS* (only those with a UART behind them), each group in
// numeric order. Paths are as seen on the system, without `root`.
std::vector<SerialPortInfo> ListSerialPorts(const std::string& root = "/");

// The device a /dev/serial/... link points at ("/dev/ttyUSB0"), so a by-id name finds
// its adapter again after a replug under a new number. Any other name comes back as
// it is; so does a link that leads nowhere, for the open to report.
std::string ResolveSerialLink(const std::string& name, const std::string& root = "/");

// One line for port lists and --list-ports:
// "/dev/ttyUSB0  /dev/serial/by-id/usb-FTDI_...  FTDI FT232R USB UART  serial A1  (0403:6001)"
std::string SerialPortDescription(const SerialPortInfo& port);

// A sysfs attribute as text to show: the first line, at most 126 bytes, with control
// characters replaced, since the strings come from the USB device itself.
std::string SysfsAttributeText(const std::string& raw);
