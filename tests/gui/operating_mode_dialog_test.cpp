/*
 * Tests the operating mode dialog by driving its widgets and reading back what it accepts or
 * refuses. Validation messages are captured in `messages_` before each test and the message boxes
 * are restored after it. The `Send` helper picks a mode, fills both fields and presses Send, so
 * every check goes through the same sequence a user would follow. Accepted values are passed
 * through `EncodeOperatingMode` and compared byte for byte.
 */
#include "app/operating_mode_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "app/dialog_validation.h"
#include "dialog_test_support.h"

class OperatingModeDialogTest : public QObject {
  Q_OBJECT

 private:
  // Validation texts collected during one test function, so a test can assert exactly which single
  // message was raised.
  QStringList messages_;

  // Fills both fields even when the chosen mode has them disabled, because setText works on a
  // disabled edit. This lets the tests show that validation still applies to fields the user
  // cannot reach. Returns true only when Send closed the dialog as accepted.
  static bool Send(COperatingModeDlg& dialog, int mode, const QString& period,
                   const QString& satellite) {
    dialog.modeButton(mode)->click();
    dialog.periodEdit()->setText(period);
    dialog.satelliteEdit()->setText(satellite);
    dialog.sendButton()->click();
    return dialog.result() == QDialog::Accepted;
  }

 private slots:
  // Reinstalled for every test function so that messages from one test cannot leak into the next.
  void init() { CaptureValidationMessages(messages_); }
  void cleanup() { DialogValidation::RestoreMessageBoxes(); }

  void opensInNormalModeWithTheTestFieldsDisabled() {
    COperatingModeDlg dialog;
    QCOMPARE(dialog.windowTitle(), QString("Switch Operating Mode"));
    QVERIFY(dialog.modeButton(0)->isChecked());
    QCOMPARE(dialog.periodEdit()->text(), QString("30"));
    QCOMPARE(dialog.satelliteEdit()->text(), QString("6"));
    QVERIFY(!dialog.periodEdit()->isEnabled());
    QVERIFY(!dialog.satelliteEdit()->isEnabled());
  }

  void testModesEnableTheTestFields() {
    COperatingModeDlg dialog;
    for (int mode : {1, 2}) {
      dialog.modeButton(mode)->click();
      QVERIFY(dialog.periodEdit()->isEnabled());
      QVERIFY(dialog.satelliteEdit()->isEnabled());
      dialog.modeButton(0)->click();
      QVERIFY(!dialog.periodEdit()->isEnabled());
      QVERIFY(!dialog.satelliteEdit()->isEnabled());
    }
  }

  // A negative period and a non-numeric satellite both get the positive-integer text rather than
  // the range text, so that check runs before the range check.
  void refusesValuesOutOfRange_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("satellite");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("periodFocused");
    // The range texts name the limits, period 1 to 60000 and satellite 1 to 32, which the boundary
    // rows test just beyond.
    const QString period = "Please enter an integer between 1 and 60000.";
    const QString satellite = "Please enter an integer between 1 and 32.";
    const QString positive = "Please enter a positive integer.";
    // The ranges hold in every mode, also while the fields are disabled.
    QTest::newRow("normal, period 0") << 0 << "0"
                                      << "6" << period << true;
    QTest::newRow("test 1, period 60001") << 1 << "60001"
                                          << "6" << period << true;
    QTest::newRow("test 2, satellite 0") << 2 << "30"
                                         << "0" << satellite << false;
    QTest::newRow("test 1, satellite 33") << 1 << "30"
                                          << "33" << satellite << false;
    QTest::newRow("test 1, negative period") << 1 << "-5"
                                             << "6" << positive << true;
    QTest::newRow("test 1, satellite text") << 1 << "30"
                                            << "x" << positive << false;
  }
  void refusesValuesOutOfRange() {
    QFETCH(int, mode);
    QFETCH(QString, period);
    QFETCH(QString, satellite);
    QFETCH(QString, message);
    QFETCH(bool, periodFocused);
    COperatingModeDlg dialog;
    QVERIFY(!Send(dialog, mode, period, satellite));
    QCOMPARE(messages_, QStringList{message});
    // A disabled field cannot take the focus.
    if (mode != 0) {
      QCOMPARE(dialog.focusWidget(), periodFocused ? static_cast<QWidget*>(dialog.periodEdit())
                                                   : static_cast<QWidget*>(dialog.satelliteEdit()));
    }
  }

  void sendsTheSelectedMode_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("satellite");
    QTest::addColumn<QByteArray>("bytes");
    // A period of 60000 fills the last two bytes high byte first: 0xEA * 256 + 0x60 = 234 * 256 +
    // 96 = 60000. The satellite number goes in the fifth byte. The third byte is the only one that
    // differs between test 1 and test 2.
    QTest::newRow("test 1, SV 12, 30 s") << 1 << "30"
                                         << "12" << Bytes({150, 0x1E, 0x51, 0, 12, 0, 30});
    QTest::newRow("test 2, SV 32, 60000 s") << 2 << "60000"
                                            << "32" << Bytes({150, 0x1E, 0x52, 0, 32, 0xEA, 0x60});
    // Normal mode still encodes the default satellite and period. Only the second and third bytes
    // drop to zero.
    QTest::newRow("normal, defaults") << 0 << "30"
                                      << "6" << Bytes({150, 0, 0, 0, 6, 0, 30});
    QTest::newRow("lower limits") << 1 << "1"
                                  << "1" << Bytes({150, 0x1E, 0x51, 0, 1, 0, 1});
  }
  void sendsTheSelectedMode() {
    QFETCH(int, mode);
    QFETCH(QString, period);
    QFETCH(QString, satellite);
    QFETCH(QByteArray, bytes);
    COperatingModeDlg dialog;
    QVERIFY(Send(dialog, mode, period, satellite));
    QVERIFY(messages_.isEmpty());
    QCOMPARE(Bytes(EncodeOperatingMode(dialog.value())), bytes);
  }
};

QTEST_MAIN(OperatingModeDialogTest)
#include "operating_mode_dialog_test.moc"
