// Outside text of the network output and the port list: the listen address the user
// types, and the strings a USB device reports through sysfs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/nmea_tcp_server.h"
#include "platform/serial_port_discovery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string address, error;
  uint16_t port = 0;
  const bool ok = ParseListenAddress(text, &address, &port, &error);
  if (ok != error.empty() || (ok && address.empty())) std::abort();
  const std::string shown = SysfsAttributeText(text);
  if (shown.size() > 126) std::abort();
  for (char c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
  }
  return 0;
}
