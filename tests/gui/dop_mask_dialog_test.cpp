/*
 * Drives the DOP mask dialog through child widgets found by object name: the mode radio buttons,
 * the three threshold edits and the send button. The dialog opens in mode 4 with every threshold
 * edit disabled and holding 10. Clicking a mode radio enables that mode's edits. Bad thresholds
 * are refused through the shared ExpectRefusal helper, and an accepted dialog's value encodes as
 * the mode followed by the thresholds.
 */
#include "app/dop_mask_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "dialog_test_support.h"
#include "protocol/command_encoders.h"

class DopMaskDialogTest : public QObject {
  Q_OBJECT

 private:
  // Reports the enabled state of the PDOP, HDOP and GDOP edits in that fixed order, which every
  // expected vector in the data rows follows.
  static QVector<bool> Enabled(CDopMaskDlg& dialog) {
    return {dialog.findChild<QLineEdit*>("pdopEdit")->isEnabled(),
            dialog.findChild<QLineEdit*>("hdopEdit")->isEnabled(),
            dialog.findChild<QLineEdit*>("gdopEdit")->isEnabled()};
  }

 private slots:
  void opensOnDoNotUseWithEveryThresholdDisabled() {
    CDopMaskDlg dialog;
    QCOMPARE(dialog.windowTitle(), QString("DOP Mask Control"));
    QVERIFY(dialog.findChild<QRadioButton*>("modeRadio4")->isChecked());
    QCOMPARE(Enabled(dialog), (QVector<bool>{false, false, false}));
    for (const char* name : {"pdopEdit", "hdopEdit", "gdopEdit"}) {
      QCOMPARE(dialog.findChild<QLineEdit*>(name)->text(), QString("10"));
    }
  }

  void eachModeEnablesItsThresholds_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVector<bool>>("enabled");
    // Mode 0 enables both PDOP and HDOP, while modes 1 to 3 enable only their own edit, so GDOP is
    // live only in mode 3.
    QTest::newRow("auto") << 0 << QVector<bool>{true, true, false};
    QTest::newRow("pdop") << 1 << QVector<bool>{true, false, false};
    QTest::newRow("hdop") << 2 << QVector<bool>{false, true, false};
    QTest::newRow("gdop") << 3 << QVector<bool>{false, false, true};
  }
  void eachModeEnablesItsThresholds() {
    QFETCH(int, mode);
    QFETCH(QVector<bool>, enabled);
    CDopMaskDlg dialog;
    dialog.findChild<QRadioButton*>(QString("modeRadio%1").arg(mode))->click();
    QCOMPARE(Enabled(dialog), enabled);
  }

  void refusesThresholds_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The GDOP edit is disabled in mode 0, yet its 0 is still refused; letters in HDOP get the 0
    // to 255 message rather than the 1 to 50 range the numeric rows show.
    QTest::newRow("gdop 0 while disabled") << "gdopEdit"
                                           << "0"
                                           << "Please enter an integer between 1 and 50.";
    QTest::newRow("pdop 51") << "pdopEdit"
                             << "51"
                             << "Please enter an integer between 1 and 50.";
    QTest::newRow("hdop letters") << "hdopEdit"
                                  << "abc"
                                  << "Please enter an integer between 0 and 255.";
  }
  void refusesThresholds() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    CDopMaskDlg dialog;
    // Auto PDOP/HDOP leaves GDOP disabled, which is still checked.
    dialog.findChild<QRadioButton*>("modeRadio0")->click();
    ExpectRefusal(dialog, field, text, message);
  }

  void sendGivesModeAndThresholdsInWireOrder() {
    CDopMaskDlg dialog;
    dialog.findChild<QRadioButton*>("modeRadio3")->click();
    dialog.findChild<QLineEdit*>("pdopEdit")->setText("11");
    dialog.findChild<QLineEdit*>("hdopEdit")->setText("12");
    dialog.findChild<QLineEdit*>("gdopEdit")->setText("7");
    dialog.findChild<QPushButton*>("sendButton")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // PDOP and HDOP are disabled in mode 3 but are still sent: after the leading 137 come mode 3,
    // then GDOP 7, PDOP 11 and HDOP 12, so GDOP leads the thresholds on the wire.
    QCOMPARE(EncodeDopMask(dialog.value()), (Payload{137, 3, 7, 11, 12}));
  }
};

QTEST_MAIN(DopMaskDialogTest)
#include "dop_mask_dialog_test.moc"
