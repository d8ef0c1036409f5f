// The port lists of the data source and upload dialogs on a fake /dev and /sys tree:
// by-id names with what the adapter says it is, names only in the box, Refresh.
#include "app/serial_port_list.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>
#include <filesystem>

#include "app/data_source_dialog.h"
#include "app/velk_prog_dialog.h"
#include "fake_app_services.h"
#include "fake_clock.h"
#include "platform/memory_profile.h"
#include "platform/posix_serial_port.h"
#include "temp_dir.h"
#include "upload/flash_transfer.h"

namespace fs = std::filesystem;

namespace {

// The by-id path that FakeTree creates for an adapter on ttyUSB0; tests look entries up by this
// stored name, not by their display text.
const char kById[] = "/dev/serial/by-id/usb-Bridge_Works_Cable_A1B2C3-if00-port0";

// One USB adapter on ttyUSB<n>, with its by-id link.
class FakeTree {
 public:
  // Under a temp dir, creates dev/ttyUSB<n>, a USB device directory 1-(n+2) holding vendor,
  // product, manufacturer and serial files, the tty class link, and the by-id link; for example,
  // number 0 gives dev/ttyUSB0 and sys/devices/usb1/1-2.
  void Plug(int number, const std::string& byIdName, const std::string& serial) {
    const std::string tty = "ttyUSB" + std::to_string(number);
    const std::string usb = "sys/devices/usb1/1-" + std::to_string(number + 2);
    Write("dev/" + tty, "");
    Write(usb + "/idVendor", "0403\n");
    Write(usb + "/idProduct", "6001\n");
    Write(usb + "/manufacturer", "Bridge Works\n");
    Write(usb + "/product", "USB Serial Cable\n");
    Write(usb + "/serial", serial + "\n");
    const std::string ttyDir = usb + "/1-x:1.0/" + tty + "/tty/" + tty;
    fs::create_directories(Path(ttyDir));
    // From ttyDir, three levels up is the 1-x:1.0 directory, so "device" resolves to the
    // interface's ttyUSB<n> directory.
    Link(ttyDir + "/device", "../../../" + tty);
    // substr(4) drops the leading "sys/", and "../../" climbs from sys/class/tty back to sys, so
    // the class link resolves to ttyDir.
    Link("sys/class/tty/" + tty, "../../" + ttyDir.substr(4));
    // Resolves from dev/serial/by-id to dev/ttyUSB<n>.
    Link("dev/serial/by-id/" + byIdName, "../../" + tty);
  }
  QString root() const { return QString::fromStdString(dir_.path()); }

 private:
  fs::path Path(const std::string& relative) const { return fs::path(dir_.path()) / relative; }
  void Write(const std::string& relative, const std::string& text) {
    fs::create_directories(Path(relative).parent_path());
    dir_.Write(relative, text);
  }
  void Link(const std::string& relative, const std::string& target) {
    fs::create_directories(Path(relative).parent_path());
    fs::create_symlink(target, Path(relative));
  }
  TempDir dir_;
};

// Searches the name stored under kSerialPortNameRole; returns -1 when no entry has it.
int IndexOfName(QComboBox* list, const QString& name) {
  return list->findData(name, kSerialPortNameRole);
}

}  // namespace

class SerialPortListTest : public QObject {
  Q_OBJECT

 private slots:
  // The "serialRoot" property points the list at the fake tree. Ten COM entries come first, and
  // the adapter follows at index 10 with a display text that combines the tty path, the by-id
  // name, the manufacturer, the product, the serial and the vendor:product ids.
  void listsByIdNamesWithTheAdaptersOwnWords() {
    FakeTree tree;
    tree.Plug(0, "usb-Bridge_Works_Cable_A1B2C3-if00-port0", "A1B2C3");
    QComboBox list;
    list.setProperty("serialRoot", tree.root());
    SetUpSerialPortList(&list, 10);
    QCOMPARE(list.count(), 11);
    for (int n = 1; n <= 10; ++n) QCOMPARE(list.itemText(n - 1), QStringLiteral("COM%1").arg(n));
    const int index = IndexOfName(&list, kById);
    QCOMPARE(index, 10);
    const QString text = list.itemText(index);
    for (const char* part :
         {"/dev/ttyUSB0", kById, "Bridge Works", "USB Serial Cable", "A1B2C3", "0403:6001"})
      QVERIFY2(text.contains(QString::fromLatin1(part)), qPrintable(text));

    // Picking the entry leaves only the name in the box, for the settings to keep.
    list.setCurrentIndex(index);
    // activated is emitted by hand because setCurrentIndex alone does not emit it.
    emit list.activated(index);
    QCOMPARE(list.currentText(), QString::fromLatin1(kById));
  }

  // The empty tree yields only the four COM entries; an adapter plugged in later appears at index
  // 4 after Refresh, and the typed edit text survives the rebuild.
  void refreshFindsANewAdapterAndKeepsWhatWasTyped() {
    FakeTree tree;
    QComboBox list;
    list.setProperty("serialRoot", tree.root());
    SetUpSerialPortList(&list, 4);
    QCOMPARE(list.count(), 4);
    list.setEditText(QStringLiteral("/dev/pts/7"));
    QPushButton* refresh = SerialPortRefreshButton(&list, 4, nullptr);
    // The button was created with a null parent, so the test must own and delete it.
    std::unique_ptr<QPushButton> owner(refresh);
    tree.Plug(3, "usb-Bridge_Works_Cable_Z9-if00-port0", "Z9");
    QTest::mouseClick(refresh, Qt::LeftButton);
    QCOMPARE(list.count(), 5);
    QVERIFY(IndexOfName(&list, "/dev/serial/by-id/usb-Bridge_Works_Cable_Z9-if00-port0") == 4);
    QCOMPARE(list.currentText(), QStringLiteral("/dev/pts/7"));
  }

  void bothDialogsRefreshTheirLists() {
    FakeTree tree;
    MemoryProfile profile;
    FakeAppServices services;
    CDataSourceDialog source(profile, services, false, false);
    PosixSerialPort port;
    FakeClock clock;
    FlashTransfer transfer(port, clock);
    CUploadDlg upload(transfer, profile, services, [] { return false; });
    const QList<QPair<QWidget*, QComboBox*>> dialogs = {{&source, source.measPortList()},
                                                        {&upload, upload.findChild<QComboBox*>()}};
    // The adapter is plugged in after both dialogs have filled their lists, so its by-id entry can
    // only come from Refresh; the button is enabled first because clicking a disabled button does
    // nothing.
    tree.Plug(0, "usb-Bridge_Works_Cable_A1B2C3-if00-port0", "A1B2C3");
    for (const auto& [dialog, list] : dialogs) {
      QVERIFY(list);
      list->setProperty("serialRoot", tree.root());
      QCOMPARE(IndexOfName(list, kById), -1);
      auto* refresh = dialog->findChild<QPushButton*>("refreshPortsButton");
      QVERIFY(refresh);
      refresh->setEnabled(true);
      QTest::mouseClick(refresh, Qt::LeftButton);
      QVERIFY(IndexOfName(list, kById) >= 0);
      QVERIFY(IndexOfName(list, "COM1") == 0);
    }
  }
};

QTEST_MAIN(SerialPortListTest)
#include "serial_port_list_test.moc"
