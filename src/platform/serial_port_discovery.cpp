/*
 * Finds serial ports below a root directory and describes them for users. ListSerialPorts takes
 * device paths from SerialPortsIn and climbs sysfs from each tty to its USB device for the
 * descriptor strings. It then matches /dev/serial/by-id links to those devices. The root is made
 * canonical so that paths reached through sysfs links compare with it, and SystemPath strips it
 * again. ResolveSerialLink uses the same link reading to map a by-id name to its device.
 */
#include "platform/serial_port_discovery.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/posix_serial_port.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kAttributeLimit = 126;

// Paths found through sysfs links are canonical, so the root they are compared with
// must be too.
fs::path CanonicalRoot(const std::string& root) {
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(root, ec);
  // A root that cannot be resolved is used as given.
  return ec ? fs::path(root) : canonical;
}

// `root` joined with an absolute system path.
fs::path UnderRoot(const std::string& root, const std::string& systemPath) {
  // relative_path drops the leading "/", because joining an absolute path would discard `root`;
  // e.g. "/tmp/t" and "/dev" give "/tmp/t/dev".
  return fs::path(root) / fs::path(systemPath).relative_path();
}

// The system path of `path` below `root`; empty when it lies outside.
std::string SystemPath(const fs::path& root, const fs::path& path) {
  const fs::path relative = path.lexically_normal().lexically_relative(root.lexically_normal());
  // E.g. root "/tmp/t" with "/tmp/t/dev/ttyUSB0" gives "/dev/ttyUSB0", while "/sys/x" becomes
  // "../../sys/x" and so "".
  if (relative.empty() || *relative.begin() == "..") return {};
  return "/" + relative.generic_string();
}

std::string ReadAttribute(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  // At most 4 × 126 = 504 bytes are read; SysfsAttributeText then cuts to 126.
  std::string raw(kAttributeLimit * 4, '\0');
  in.read(raw.data(), static_cast<std::streamsize>(raw.size()));
  // gcount is what was actually read, so a short file leaves no padding NULs.
  raw.resize(static_cast<size_t>(in.gcount()));
  return SysfsAttributeText(raw);
}

// Where the link at `link` leads, kept below `root` (an absolute target is read as
// one of the tree's own paths).
fs::path LinkTarget(const fs::path& root, const fs::path& link, std::error_code& ec) {
  const fs::path target = fs::read_symlink(link, ec);
  if (ec) return {};
  if (target.is_absolute()) return (root / target.relative_path()).lexically_normal();
  // A relative target such as "../../ttyUSB0" is taken from the link's directory; lexically_normal
  // removes the ".." steps without touching the disk.
  return (link.parent_path() / target).lexically_normal();
}

void ReadUsbDetails(const fs::path& root, const std::string& name, SerialPortInfo* port) {
  std::error_code ec;
  const fs::path sysRoot = (root / "sys").lexically_normal();
  // canonical follows the sysfs device link; a missing tty or device entry leaves the port with no
  // details.
  fs::path device = fs::canonical(root / "sys/class/tty" / name / "device", ec);
  if (ec) return;
  // The tty's device is the USB interface (ACM) or a port below it (USB serial); the
  // descriptor strings belong to the USB device further up.
  for (int depth = 0; depth < 8 && SystemPath(sysRoot, device) != ""; ++depth) {
    if (fs::exists(device / "idVendor", ec)) {
      port->vendorId = ReadAttribute(device / "idVendor");
      port->productId = ReadAttribute(device / "idProduct");
      port->manufacturer = ReadAttribute(device / "manufacturer");
      port->product = ReadAttribute(device / "product");
      port->serial = ReadAttribute(device / "serial");
      return;
    }
    device = device.parent_path();
  }
}

}  // namespace

std::string SysfsAttributeText(const std::string& raw) {
  // Without a newline, find gives npos and the whole string is kept; e.g. "FTDI\n" gives "FTDI".
  std::string text = raw.substr(0, raw.find('\n'));
  if (text.size() > kAttributeLimit) text.resize(kAttributeLimit);
  for (char& c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Control bytes and DEL become '?'; bytes from 0x80 up, as in UTF-8, are kept.
    if (u < 0x20 || u == 0x7f) c = '?';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::vector<SerialPortInfo> ListSerialPorts(const std::string& rootText) {
  const fs::path rootPath = CanonicalRoot(rootText);
  const std::string root = rootPath.string();
  std::vector<SerialPortInfo> ports;
  const std::vector<std::string> devices =
      SerialPortsIn(UnderRoot(root, "/dev").string(), UnderRoot(root, "/sys/class/tty").string());
  for (const std::string& device : devices) {
    SerialPortInfo port;
    port.device = SystemPath(rootPath, device);
    ReadUsbDetails(rootPath, fs::path(device).filename().string(), &port);
    ports.push_back(port);
  }

  std::error_code ec;
  std::vector<fs::path> links;
  for (fs::directory_iterator it(UnderRoot(root, "/dev/serial/by-id"), ec), end; !ec && it != end;
       it.increment(ec)) {
    links.push_back(it->path());
  }
  // Sorted so that, when several links lead to one device, the first by name becomes its byId,
  // since a filled byId is never overwritten.
  std::sort(links.begin(), links.end());
  for (const fs::path& link : links) {
    std::error_code linkError;
    const std::string device = SystemPath(rootPath, LinkTarget(rootPath, link, linkError));
    // Broken links and links leading outside the root are skipped.
    if (linkError || device.empty()) continue;
    for (SerialPortInfo& port : ports) {
      if (port.device == device && port.byId.empty()) port.byId = SystemPath(rootPath, link);
    }
  }
  return ports;
}

std::string ResolveSerialLink(const std::string& name, const std::string& rootText) {
  // Only names under /dev/serial/ are looked up; others such as /dev/ttyS0 pass through unchanged.
  if (name.rfind("/dev/serial/", 0) != 0) return name;
  const fs::path rootPath = CanonicalRoot(rootText);
  const std::string root = rootPath.string();
  std::error_code ec;
  const fs::path link = UnderRoot(root, name);
  if (!fs::is_symlink(fs::symlink_status(link, ec))) return name;
  const fs::path target = LinkTarget(rootPath, link, ec);
  if (ec || !fs::exists(target, ec)) return name;
  const std::string device = SystemPath(rootPath, target);
  return device.empty() ? name : device;
}

std::string SerialPortDescription(const SerialPortInfo& port) {
  std::string line = port.device;
  if (!port.byId.empty()) line += "  " + port.byId;
  std::string maker = port.manufacturer;
  // Manufacturer and product are joined by a space only when both exist.
  if (!port.product.empty()) maker += (maker.empty() ? "" : " ") + port.product;
  if (!maker.empty()) line += "  " + maker;
  if (!port.serial.empty()) line += "  serial " + port.serial;
  if (!port.vendorId.empty()) line += "  (" + port.vendorId + ":" + port.productId + ")";
  return line;
}
