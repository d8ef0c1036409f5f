/*
 * Tests serial port discovery against a temporary root that holds a fake dev and sys tree.
 * FakeSystem builds device nodes, sysfs attribute files, tty class links and by-id and by-path
 * links. ListSerialPorts and ResolveSerialLink take that root as a prefix for every lookup. Tests
 * check which ttys are listed and in what order, how USB attributes and by-id names attach to each
 * port, and which links resolve and which are returned as given. They also check how a port is
 * described on one line and how raw sysfs attribute text is cut down to one printable line.
 */
#include "platform/serial_port_discovery.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A /dev and /sys tree laid out as udev and the kernel lay them out: two USB
// adapters (a USB-serial bridge and an ACM modem), a tty with no USB behind it,
// and on-board UARTs of which one is absent.
class FakeSystem {
 public:
  // Each node is an empty regular file, since only the names matter for listing. tty0 and null get
  // no class entry.
  FakeSystem() {
    for (const char* node :
         {"ttyUSB0", "ttyUSB1", "ttyACM0", "ttyS0", "ttyS1", "ttyS10", "tty0", "null"}) {
      File("dev/" + std::string(node), "");
    }
    UsbDevice("devices/pci0000:00/usb1/1-2", "0403", "6001", "Bridge Works", "USB Serial Cable",
              "A1B2C3");
    // This device link resolves to 1-2/1-2:1.0/ttyUSB0, two levels below the USB device directory
    // 1-2 that holds idVendor and the other attributes.
    Tty("ttyUSB0", "devices/pci0000:00/usb1/1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0", "../../../ttyUSB0");
    // The product name holds an escape byte, trailing spaces and a newline. The test expects it to
    // come out as a single line with "?" in place of the escape. The empty serial writes no serial
    // file.
    UsbDevice("devices/pci0000:00/usb1/1-3", "1234", "5678", "Acme Devices",
              "Evil\x1b[2J Modem   \nsecond line", "");
    // Here the device link resolves to the interface 1-3/1-3:1.0 itself, only one level below its
    // USB device. Finding the details therefore takes a different number of steps up than for
    // ttyUSB0.
    Tty("ttyACM0", "devices/pci0000:00/usb1/1-3/1-3:1.0/tty/ttyACM0", "../../../1-3:1.0");
    // This device resolves to platform/bridge.0, which has no USB attributes above it. The test
    // expects it to be listed with empty USB fields and no by-id name.
    Tty("ttyUSB1", "devices/platform/bridge.0/tty/ttyUSB1", "../../../bridge.0");
    // ttyS1, whose type file reads 0, is expected to be left out. ttyS0 and ttyS10, whose type
    // files read 4, are listed.
    for (const auto& [name, type] : {std::pair{"ttyS0", "4"}, {"ttyS1", "0"}, {"ttyS10", "4"}}) {
      File("sys/class/tty/" + std::string(name) + "/type", std::string(type) + "\n");
    }
    Link("dev/serial/by-id/usb-Bridge_Works_USB_Serial_Cable_A1B2C3-if00-port0", "../../ttyUSB0");
    Link("dev/serial/by-id/usb-Acme_Devices_Modem-if00", "/dev/ttyACM0");  // absolute
    Link("dev/serial/by-id/usb-Unplugged-if00-port0", "../../ttyUSB7");    // dangling
    Link("dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0", "../../ttyUSB0");
  }

  const std::string& root() const { return dir_.path(); }

  void File(const std::string& relative, const std::string& content) {
    const fs::path path = fs::path(dir_.path()) / relative;
    fs::create_directories(path.parent_path());
    dir_.Write(relative, content);
  }
  void Link(const std::string& relative, const std::string& target) {
    const fs::path path = fs::path(dir_.path()) / relative;
    fs::create_directories(path.parent_path());
    // Removes any existing entry first, because create_symlink fails when the path exists. The
    // replug test relinks an existing by-id name this way.
    fs::remove(path);
    fs::create_symlink(target, path);
  }

 private:
  void UsbDevice(const std::string& dir, const char* vendor, const char* product,
                 const char* manufacturer, const char* name, const char* serial) {
    File("sys/" + dir + "/idVendor", std::string(vendor) + "\n");
    File("sys/" + dir + "/idProduct", std::string(product) + "\n");
    File("sys/" + dir + "/manufacturer", std::string(manufacturer) + "\n");
    File("sys/" + dir + "/product", std::string(name) + "\n");
    if (*serial) File("sys/" + dir + "/serial", std::string(serial) + "\n");
  }
  // The class entry links to the tty's own directory; its "device" link leads to the
  // device the tty belongs to.
  void Tty(const std::string& name, const std::string& ttyDir, const std::string& device) {
    fs::create_directories(fs::path(dir_.path()) / "sys" / ttyDir);
    Link("sys/" + ttyDir + "/device", device);
    Link("sys/class/tty/" + name, "../../" + ttyDir);
  }

  TempDir dir_;
};

TEST(SerialPortDiscovery, ListsPortsWithTheirUsbDetailsAndByIdNames) {
  FakeSystem system;
  const std::vector<SerialPortInfo> ports = ListSerialPorts(system.root());
  const struct {
    const char* device;
    const char* byId;
    const char* vendorId;
    const char* productId;
    const char* manufacturer;
    const char* product;
    const char* serial;
  } expected[] = {
      {"/dev/ttyUSB0", "/dev/serial/by-id/usb-Bridge_Works_USB_Serial_Cable_A1B2C3-if00-port0",
       "0403", "6001", "Bridge Works", "USB Serial Cable", "A1B2C3"},
      {"/dev/ttyUSB1", "", "", "", "", "", ""},
      {"/dev/ttyACM0", "/dev/serial/by-id/usb-Acme_Devices_Modem-if00", "1234", "5678",
       "Acme Devices", "Evil?[2J Modem", ""},
      {"/dev/ttyS0", "", "", "", "", "", ""},
      {"/dev/ttyS10", "", "", "", "", "", ""},
  };
  // Ports are checked in order: the two ttyUSB nodes, then ttyACM0, then the on-board UARTs with
  // ttyS10 after ttyS0. ttyS1, tty0 and null do not appear, and the dangling by-id link to ttyUSB7
  // adds no entry.
  ASSERT_EQ(ports.size(), std::size(expected));
  for (size_t i = 0; i < ports.size(); ++i) {
    const auto& e = expected[i];
    EXPECT_EQ(ports[i].device, e.device);
    EXPECT_EQ(ports[i].byId, e.byId) << e.device;
    EXPECT_EQ(ports[i].vendorId, e.vendorId) << e.device;
    EXPECT_EQ(ports[i].productId, e.productId) << e.device;
    EXPECT_EQ(ports[i].manufacturer, e.manufacturer) << e.device;
    EXPECT_EQ(ports[i].product, e.product) << e.device;
    EXPECT_EQ(ports[i].serial, e.serial) << e.device;
  }
}

TEST(SerialPortDiscovery, AnEmptyTreeHasNoPorts) {
  TempDir empty;
  EXPECT_TRUE(ListSerialPorts(empty.path()).empty());
  // A root that does not exist gives an empty list rather than an error.
  EXPECT_TRUE(ListSerialPorts(empty.File("missing")).empty());
}

TEST(SerialPortDiscovery, ResolvesSerialLinksToTheirDevice) {
  FakeSystem system;
  const struct {
    const char* name;
    const char* resolved;
  } cases[] = {
      {"/dev/serial/by-id/usb-Bridge_Works_USB_Serial_Cable_A1B2C3-if00-port0", "/dev/ttyUSB0"},
      {"/dev/serial/by-id/usb-Acme_Devices_Modem-if00", "/dev/ttyACM0"},
      {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0", "/dev/ttyUSB0"},
      // Left for the open to report.
      {"/dev/serial/by-id/usb-Unplugged-if00-port0", "/dev/serial/by-id/usb-Unplugged-if00-port0"},
      {"/dev/serial/by-id/no-such-link", "/dev/serial/by-id/no-such-link"},
      {"/dev/ttyUSB1", "/dev/ttyUSB1"},
      {"COM1", "COM1"},
      {"", ""},
  };
  // Relative, absolute and by-path links all resolve to a node under the fake root, but the result
  // is returned without the root prefix. Names that are not links, or that point nowhere, come
  // back unchanged, including the empty string.
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveSerialLink(c.name, system.root()), c.resolved) << c.name;
  }
}

TEST(SerialPortDiscovery, AByIdNameFollowsTheAdapterToItsNewNumber) {
  FakeSystem system;
  const std::string name = "/dev/serial/by-id/usb-Bridge_Works_USB_Serial_Cable_A1B2C3-if00-port0";
  ASSERT_EQ(ResolveSerialLink(name, system.root()), "/dev/ttyUSB0");
  // Unplugged and plugged in again: the kernel gave it the next free number.
  fs::remove(fs::path(system.root()) / "dev/ttyUSB0");
  EXPECT_EQ(ResolveSerialLink(name, system.root()), name);
  system.File("dev/ttyUSB2", "");
  // substr(1) drops the leading slash so that the link is created under the fake root.
  system.Link(name.substr(1), "../../ttyUSB2");
  EXPECT_EQ(ResolveSerialLink(name, system.root()), "/dev/ttyUSB2");
}

TEST(SerialPortDiscovery, DescribesAPortOnOneLine) {
  SerialPortInfo usb{"/dev/ttyUSB0", "/dev/serial/by-id/usb-X", "0403", "6001",
                     "Bridge Works", "USB Serial Cable",        "A1"};
  SerialPortInfo productOnly{"/dev/ttyACM0", "", "1234", "5678", "", "Modem", ""};
  SerialPortInfo plain{"/dev/ttyS0", "", "", "", "", "", ""};
  // Fields are joined by two spaces, while manufacturer and product share one field joined by a
  // single space. The serial gets a "serial " prefix, and the ids go last as (vendor:product).
  // Empty fields are dropped together with their separators, so a port with only a device path
  // gives just that path.
  EXPECT_EQ(SerialPortDescription(usb),
            "/dev/ttyUSB0  /dev/serial/by-id/usb-X  Bridge Works USB Serial Cable  serial A1  "
            "(0403:6001)");
  EXPECT_EQ(SerialPortDescription(productOnly), "/dev/ttyACM0  Modem  (1234:5678)");
  EXPECT_EQ(SerialPortDescription(plain), "/dev/ttyS0");
}

TEST(SerialPortDiscovery, AttributeTextIsOneCleanShortLine) {
  const struct {
    std::string raw;
    std::string text;
  } cases[] = {
      {"FTDI\n", "FTDI"},
      {"", ""},
      {"two\nlines\n", "two"},
      {"bell\a and tab\t", "bell? and tab?"},
      {std::string("nul\0inside", 10), "nul?inside"},
      {"trailing   \n", "trailing"},
      {std::string(300, 'x'), std::string(126, 'x')},
      {"\x7f", "?"},
      {"Ger\xc3\xa4t", "Ger\xc3\xa4t"},  // UTF-8 is kept
  };
  // Taken together, the cases show these rules. Text stops at the first newline and trailing
  // spaces are removed. Each control byte, including NUL, tab and 0x7f, becomes "?". Bytes above
  // 0x7f pass through, so UTF-8 survives. A 300-byte value is cut to 126 bytes.
  for (const auto& c : cases) EXPECT_EQ(SysfsAttributeText(c.raw), c.text) << c.raw;
}

}  // namespace
