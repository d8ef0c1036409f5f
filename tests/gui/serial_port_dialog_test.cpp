/*
 * Exercises the serial port parameter dialog through its four combo boxes, which it finds by
 * object name. Each test sets up the fake profile and the receiver generation, opens a fresh
 * dialog for one port variant, and checks the shown texts, the list entries, which boxes are
 * enabled, and what Send returns. init resets the profile and state to generation 1 before every
 * test, and cleanup destroys the dialog after it. Store must run before Open, because the dialog
 * reflects the profile as it was when the dialog was built.
 */
#include "app/serial_port_dialog.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

#include "dialog_validation_capture.h"
#include "fake_profile.h"
#include "protocol/command_encoders.h"
#include "protocol/program_state.h"

namespace {

// Returns every item text in list order, so a whole list can be compared in one QCOMPARE; an empty
// box gives an empty list.
QStringList Entries(QComboBox* list) {
  QStringList entries;
  for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
  return entries;
}

}  // namespace

class SerialPortDialogTest : public QObject {
  Q_OBJECT

 private:
  FakeProfile profile_;
  ProgramState state_;
  // Each Open replaces the previous dialog through this pointer, and cleanup resets it so no
  // dialog outlives its test.
  std::unique_ptr<CSerialPortDlg> dialog_;

  // developerOptions defaults to false, the case in which the main port locks everything but the
  // baud rate.
  void Open(int variant, bool developerOptions = false) {
    dialog_ = std::make_unique<CSerialPortDlg>(variant, profile_, state_, developerOptions);
  }
  // The tests rely on the object names baudList, dataBitsList, stopBitsList and parityList.
  QComboBox* List(const char* name) { return dialog_->findChild<QComboBox*>(name); }
  // The order is baud, data bits, stop bits, parity, which is not Store's parameter order (parity
  // before stop bits); every expected list below follows this order.
  QStringList Shown() {
    return {List("baudList")->currentText(), List("dataBitsList")->currentText(),
            List("stopBitsList")->currentText(), List("parityList")->currentText()};
  }
  // Writes raw text under "Data Sources", so tests can feed values the lists may not hold, such as
  // a lowercase "n" or "MARK".
  void Store(const char* baud, const char* dataBits, const char* parity, const char* stopBits) {
    profile_.WriteText("Data Sources", "MeasSerialBaud", baud);
    profile_.WriteText("Data Sources", "MeasSerialDBits", dataBits);
    profile_.WriteText("Data Sources", "MeasSerialParity", parity);
    profile_.WriteText("Data Sources", "MeasSerialSBits", stopBits);
  }

 private slots:
  // Generation 1 is the baseline; only only57600ForGeneration2 raises it to 2.
  void init() {
    profile_ = FakeProfile();
    state_ = ProgramState();
    state_.RxSoftwareGeneration = 1;
  }
  void cleanup() { dialog_.reset(); }

  // With an empty profile the DGPS port shows 9600/8/1/NONE, offers both 7 and 8 data bits, and
  // leaves parity enabled.
  void dgpsPortStartsAt9600EightNoneOne() {
    Open(CSerialPortDlg::kDgpsPort);
    QCOMPARE(dialog_->windowTitle(), QString("Set DGPS Serial Port Parameters"));
    QCOMPARE(Shown(), (QStringList{"9600", "8", "1", "NONE"}));
    QCOMPARE(Entries(List("dataBitsList")), (QStringList{"7", "8"}));
    QVERIFY(List("parityList")->isEnabled());
  }

  // Generation 1 offers six rates ending at 38400; the dialog is reopened after switching to
  // generation 2 so it is built against the new state, and 57600 then ends the list.
  void only57600ForGeneration2() {
    Open(CSerialPortDlg::kDgpsPort);
    QCOMPARE(Entries(List("baudList")),
             (QStringList{"1200", "2400", "4800", "9600", "19200", "38400"}));
    state_.RxSoftwareGeneration = 2;
    Open(CSerialPortDlg::kDgpsPort);
    QCOMPARE(Entries(List("baudList")).last(), QString("57600"));
  }

  void mainPortShowsTheStoredSettingsByPrefix() {
    // The stored parity "n" is shown as "NONE", matched by its prefix.
    Store("38400", "8", "n", "1");
    Open(CSerialPortDlg::kMainPort);
    QCOMPARE(dialog_->windowTitle(), QString("Set Serial Port Parameters"));
    QCOMPARE(Shown(), (QStringList{"38400", "8", "1", "NONE"}));
  }

  void mainPortDefaultsWhenNothingIsStored() {
    Open(CSerialPortDlg::kMainPort);
    QCOMPARE(Shown(), (QStringList{"9600", "8", "1", "NONE"}));
  }

  // Without developer options only the baud box is enabled and data bits offers just "8"; with
  // them the other three boxes are enabled, but data bits still offers only "8".
  void mainPortWithoutDeveloperOptionsChangesOnlyTheBaudRate() {
    Open(CSerialPortDlg::kMainPort);
    QCOMPARE(Entries(List("dataBitsList")), QStringList{"8"});
    QVERIFY(List("baudList")->isEnabled());
    QVERIFY(!List("dataBitsList")->isEnabled());
    QVERIFY(!List("stopBitsList")->isEnabled());
    QVERIFY(!List("parityList")->isEnabled());

    Open(CSerialPortDlg::kMainPort, true);
    QCOMPARE(Entries(List("dataBitsList")), QStringList{"8"});
    QVERIFY(List("dataBitsList")->isEnabled());
    QVERIFY(List("stopBitsList")->isEnabled());
    QVERIFY(List("parityList")->isEnabled());
  }

  // The locked boxes cannot show 7, MARK or 2, so they fall back to 8, NONE and 1, while 19200 is
  // in the baud list and is kept.
  void lockedListsFallBackWhenTheStoredTextFitsNothing() {
    Store("19200", "7", "MARK", "2");
    Open(CSerialPortDlg::kMainPort);
    QCOMPARE(Shown(), (QStringList{"19200", "8", "1", "NONE"}));
  }

  // 57600 is not offered at generation 1, so the baud box has no current item (index -1); Send
  // then prompts, the dialog stays rejected, and focus moves to the baud box.
  void aBaudRateTheListLacksIsRefusedNotSentEmpty() {
    DialogMessageCapture capture;
    Store("57600", "8", "NONE", "1");
    Open(CSerialPortDlg::kMainPort);
    QCOMPARE(List("baudList")->currentIndex(), -1);
    dialog_->findChild<QPushButton*>("sendButton")->click();
    QCOMPARE(capture.Only(), QString("Please select a value from the list."));
    QCOMPARE(dialog_->result(), int(QDialog::Rejected));
    QCOMPARE(dialog_->focusWidget(), static_cast<QWidget*>(List("baudList")));
  }

  void sendGivesTheTextsAndTheirMessage() {
    Open(CSerialPortDlg::kDgpsPort);
    List("baudList")->setCurrentText("4800");
    List("parityList")->setCurrentText("EVEN");
    dialog_->findChild<QPushButton*>("sendButton")->click();
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
    // value() returns the four texts; passed through SerialPortFromTexts and EncodeSetDgpsPort,
    // the baud 4800 becomes the four bytes 0, 0, 0x12, 0xC0, most significant first, after the
    // leading byte, followed by the data bits 8 and the stop bits 1.
    const SerialPortTexts texts = dialog_->value();
    QCOMPARE(texts.baud, std::string("4800"));
    QCOMPARE(texts.dataBits, std::string("8"));
    QCOMPARE(texts.stopBits, std::string("1"));
    QCOMPARE(texts.parity, std::string("EVEN"));
    // 4800 = 0x000012C0
    QCOMPARE(EncodeSetDgpsPort(SerialPortFromTexts(texts)),
             (Payload{145, 0, 0, 0x12, 0xC0, 8, 1, 2, 0}));
  }
};

QTEST_MAIN(SerialPortDialogTest)
#include "serial_port_dialog_test.moc"
