/*
 * Drives the UART configuration dialog through its child widgets, found by object names such as
 * protocol0 or set2. It checks what each row shows and enables, which stop message Send raises,
 * and the bytes the dialog encodes. Each test builds a fresh dialog from a ProgramState whose
 * RxSoftwareGeneration is set first, because the shown tests expect different baud lists and
 * messages for each generation. DialogMessageCapture gathers the stop and information messages
 * raised while a test runs, so their texts can be compared. cleanup destroys the dialog after
 * every test.
 */
#include "app/uart_config_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "dialog_validation_capture.h"
#include "protocol/command_encoders.h"
#include "protocol/program_state.h"

namespace {

// Opening of the message Send raises when a set row lacks a line setting; the tests append one
// Valid or Invalid line per UART after it.
const QString kIncomplete =
    "Protocol, Baud, Data Bits, Stop Bits, and Parity must be Selected for\n"
    "each UART command that is 'Set' and Protocol selection is Not 'No I/O'.\n\n";

}  // namespace

class UartConfigDialogTest : public QObject {
  Q_OBJECT

 private:
  // Read by the dialog's constructor; only the generation is changed here, always before the
  // dialog is built.
  ProgramState state_;
  // Replaced by each Open and released in cleanup, so no test sees another test's choices.
  std::unique_ptr<CUartConfigDlg> dialog_;

  // The generation must be stored before construction: baudListsEndAt38400BeforeGeneration2
  // reopens with 2 and then finds the longer baud list.
  void Open(int generation) {
    state_.RxSoftwareGeneration = generation;
    dialog_ = std::make_unique<CUartConfigDlg>(state_);
  }
  // Looks up the combo box whose object name is the list kind followed by the row, e.g.
  // List("baud", 3) finds "baud3"; a wrong name yields null.
  QComboBox* List(const char* what, int row) {
    return dialog_->findChild<QComboBox*>(QString("%1%2").arg(what).arg(row));
  }
  QCheckBox* Set(int row) { return dialog_->findChild<QCheckBox*>(QString("set%1").arg(row)); }
  // findText gives -1 for text not in the list, and index -1 clears the selection, so a misspelt
  // choice shows up as an empty field rather than a wrong value.
  void Choose(const char* what, int row, const QString& text) {
    QComboBox* list = List(what, row);
    list->setCurrentIndex(list->findText(text));
  }
  // Protocol, baud, data bits, stop bits, parity as shown.
  QStringList Shown(int row) {
    return {List("protocol", row)->currentText(), List("baud", row)->currentText(),
            List("dataBits", row)->currentText(), List("stopBits", row)->currentText(),
            List("parity", row)->currentText()};
  }
  // Protocol, baud, data bits, stop bits, parity enabled.
  QVector<bool> Enabled(int row) {
    return {List("protocol", row)->isEnabled(), List("baud", row)->isEnabled(),
            List("dataBits", row)->isEnabled(), List("stopBits", row)->isEnabled(),
            List("parity", row)->isEnabled()};
  }
  // Clicking the send button runs validation and, when it passes, the encoding.
  void Send() { dialog_->findChild<QPushButton*>("sendButton")->click(); }

 private slots:
  void cleanup() { dialog_.reset(); }

  // At generation 1, rows 0 and 1 start set and rows 2 and 3 cleared; a set row opens only its
  // protocol list, and every list starts empty.
  void opensWithTwoRowsSetAndNothingChosen() {
    Open(1);
    QCOMPARE(dialog_->windowTitle(), QString("UART Configuration"));
    QVERIFY(Set(0)->isChecked());
    QVERIFY(Set(1)->isChecked());
    QVERIFY(!Set(2)->isChecked());
    QVERIFY(!Set(3)->isChecked());
    QCOMPARE(Enabled(0), (QVector<bool>{true, false, false, false, false}));
    QCOMPARE(Enabled(2), (QVector<bool>{false, false, false, false, false}));
    QCOMPARE(Enabled(3), (QVector<bool>{false, false, false, false, false}));
    QCOMPARE(Shown(0), (QStringList{"", "", "", "", ""}));
    QVERIFY(dialog_->findChild<QRadioButton*>("link0")->isChecked());
  }

  // At generation 1 every row's baud list ends at 38400; reopening at generation 2 replaces the
  // dialog, and row 3 then ends at 57600.
  void baudListsEndAt38400BeforeGeneration2() {
    Open(1);
    for (int row = 0; row < 4; ++row) {
      QComboBox* baud = List("baud", row);
      QCOMPARE(baud->itemText(baud->count() - 1), QString("38400"));
    }
    Open(2);
    QComboBox* baud = List("baud", 3);
    QCOMPARE(baud->itemText(baud->count() - 1), QString("57600"));
  }

  void fixedProtocolsFillTheirLineSettings_data() {
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("baud");
    QTest::newRow("Velk Binary") << "Velk Binary"
                                 << "19200";
    QTest::newRow("NMEA") << "NMEA"
                          << "4800";
    QTest::newRow("RTCM-DGPS") << "RTCM-DGPS"
                               << "9600";
  }
  void fixedProtocolsFillTheirLineSettings() {
    QFETCH(QString, protocol);
    QFETCH(QString, baud);
    Open(2);
    Choose("protocol", 1, protocol);
    QCOMPARE(Shown(1), (QStringList{protocol, baud, "8", "1", "NONE"}));
    // Only protocol and baud stay editable for these protocols; the other three lists stay locked
    // to 8, 1 and NONE.
    QCOMPARE(Enabled(1), (QVector<bool>{true, true, false, false, false}));
  }

  void otherProtocolsOpenEveryListAndKeepTheValues() {
    Open(1);
    Choose("protocol", 0, "NMEA");
    // Switching from NMEA to ASCII keeps the 4800 8N1 values that NMEA filled in, while unlocking
    // all five lists.
    Choose("protocol", 0, "ASCII");
    QCOMPARE(Shown(0), (QStringList{"ASCII", "4800", "8", "1", "NONE"}));
    QCOMPARE(Enabled(0), (QVector<bool>{true, true, true, true, true}));
  }

  void noIoEmptiesTheLineSettings() {
    Open(1);
    Choose("protocol", 0, "NMEA");
    Choose("protocol", 0, "No I/O");
    QCOMPARE(Shown(0), (QStringList{"No I/O", "", "", "", ""}));
    QCOMPARE(Enabled(0), (QVector<bool>{true, false, false, false, false}));
  }

  void clearingSetDisablesTheRowAndSettingItAgainReopensIt() {
    Open(1);
    // Clearing Set disables all five lists; setting it again restores what the protocol allows,
    // here every list for User 2. A newly set row 2 with no protocol opens only its protocol list.
    Choose("protocol", 1, "User 2");
    Set(1)->click();
    QCOMPARE(Enabled(1), (QVector<bool>{false, false, false, false, false}));
    Set(1)->click();
    QCOMPARE(Enabled(1), (QVector<bool>{true, true, true, true, true}));
    Set(2)->click();
    QCOMPARE(Enabled(2), (QVector<bool>{true, false, false, false, false}));
  }

  void incompleteRowsAreListed() {
    DialogMessageCapture capture;
    Open(1);
    Choose("protocol", 0, "ASCII");
    Choose("baud", 0, "9600");  // data bits, stop bits and parity still empty
    // Row 0 still lacks three settings and row 1 has nothing chosen, so both are Invalid; rows 2
    // and 3 are not set and count as Valid. The dialog stays Rejected and encodes no message.
    Send();
    QCOMPARE(capture.stops,
             QStringList{kIncomplete +
                         "Uart 0:  Invalid\nUart 1:  Invalid\nUart 2:  Valid\nUart 3:  Valid\n"});
    QCOMPARE(dialog_->result(), int(QDialog::Rejected));
    QVERIFY(dialog_->message().empty());
  }

  void identicalProtocolsClash() {
    DialogMessageCapture capture;
    Open(1);
    Choose("protocol", 0, "NMEA");
    // These clicks clear row 1 and set row 2, so the clash is between rows 0 and 2.
    Set(1)->click();
    Set(2)->click();
    Choose("protocol", 2, "NMEA");
    Send();
    QCOMPARE(capture.stops,
             QStringList{"Identical protocols can not be used concurrently on multiple UARTs."});
    QCOMPARE(dialog_->result(), int(QDialog::Rejected));
  }

  void twoRowsWithoutIoAreAccepted() {
    DialogMessageCapture capture;
    Open(1);
    // No I/O needs no line settings, so rows with only a protocol pass validation.
    Choose("protocol", 0, "No I/O");
    Choose("protocol", 1, "No I/O");
    Send();
    QVERIFY(capture.stops.isEmpty());
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
  }

  void somethingMustBeSet() {
    DialogMessageCapture capture;
    Open(1);
    // Clearing both default rows leaves no row set.
    Set(0)->click();
    Set(1)->click();
    Send();
    QCOMPARE(capture.stops,
             QStringList{"At least one command must be enabled to 'Set' for the command to be "
                         "sent.\n"});
    QCOMPARE(dialog_->result(), int(QDialog::Rejected));
  }

  void helpExplainsTheRisks() {
    DialogMessageCapture capture;
    Open(1);
    dialog_->findChild<QPushButton*>("helpButton")->click();
    QCOMPARE(capture.informations, QStringList{CUartConfigDlg::kHelpText});
    QVERIFY(capture.informations.front().startsWith(
        "THESE CONFIGURATION ITEMS ARE INTENDED FOR SDK USERS ONLY.\n\nMany settings"));
    QVERIFY(capture.informations.front().endsWith("will not be able to decode the information.\n"));
  }

  void sendEncodesEveryRow() {
    Open(1);
    Choose("protocol", 0, "Velk Binary");
    Choose("protocol", 1, "NMEA");
    // Choosing link1 makes row 1 the link UART, so UartLinkBaud reports row 1's 4800 rather than
    // row 0's 19200.
    dialog_->findChild<QRadioButton*>("link1")->click();
    Send();
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
    const Payload expected = {182, 0, 0, 0,    0x00, 0x00, 0x4B, 0x00, 8, 1, 0, 0, 0,  // 19200 8N1
                              1,   1, 1, 0x00, 0x00, 0x12, 0xC0, 8,    1, 0, 0, 0,     // 4800 8N1
                              255, 5, 5, 0,    0,    0,    0,    0,    0, 0, 0, 0, 255,
                              5,   5, 0, 0,    0,    0,    0,    0,    0, 0, 0};
    // The table is compared whole; it is 49 bytes, the same length generation2SendsMessage165
    // expects.
    QCOMPARE(dialog_->message(), expected);
    QCOMPARE(dialog_->value().linkUart, 1);
    QCOMPARE(UartLinkBaud(dialog_->value()), 4800u);
  }

  // At generation 2 the message starts with 165 instead of the 182 that sendEncodesEveryRow
  // expects at generation 1.
  void generation2SendsMessage165() {
    Open(2);
    Choose("protocol", 0, "Velk Binary");
    Set(1)->click();
    Send();
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
    QCOMPARE(dialog_->message().size(), size_t{49});
    QCOMPARE(dialog_->message().front(), uint8_t{165});
  }
};

QTEST_MAIN(UartConfigDialogTest)
#include "uart_config_dialog_test.moc"
