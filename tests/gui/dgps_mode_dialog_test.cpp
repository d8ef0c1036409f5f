/*
 * Checks CDgpsModeDlg's starting state, how the "never use" choice disables the timeout edit, and
 * what pressing Send does. A timeout outside 0–255 is refused with one message, the dialog stays
 * rejected and focus returns to the edit. Valid input accepts the dialog, and value() is fed to
 * EncodeDgpsMode. DialogMessageCapture collects the warnings in place of message boxes.
 */
#include "app/dgps_mode_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "dialog_validation_capture.h"
#include "protocol/command_encoders.h"

class DgpsModeDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void opensOnAutomaticWithoutMixed() {
    CDgpsModeDlg dialog;
    QCOMPARE(dialog.windowTitle(), QString("DGPS Mode"));
    QVERIFY(dialog.findChild<QRadioButton*>("automaticRadio")->isChecked());
    // The mixed choice exists but is hidden; isVisibleTo checks this against the dialog without
    // showing it.
    QVERIFY(!dialog.findChild<QRadioButton*>("mixedRadio")->isVisibleTo(&dialog));
    QVERIFY(dialog.findChild<QRadioButton*>("neverUseRadio")->isVisibleTo(&dialog));
    QCOMPARE(dialog.findChild<QLineEdit*>("timeoutEdit")->text(), QString("30"));
  }

  void neverUseDisablesTheTimeout() {
    CDgpsModeDlg dialog;
    auto* timeout = dialog.findChild<QLineEdit*>("timeoutEdit");
    QVERIFY(timeout->isEnabled());
    dialog.findChild<QRadioButton*>("neverUseRadio")->click();
    QVERIFY(!timeout->isEnabled());
    dialog.findChild<QRadioButton*>("exclusiveRadio")->click();
    QVERIFY(timeout->isEnabled());
  }

  void refusesTimeoutsOutsideAByte_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("256") << "256";
    QTest::newRow("negative") << "-1";
    // An empty edit gets the same range message as an out-of-range number.
    QTest::newRow("empty") << "";
  }
  void refusesTimeoutsOutsideAByte() {
    QFETCH(QString, text);
    DialogMessageCapture capture;
    CDgpsModeDlg dialog;
    auto* timeout = dialog.findChild<QLineEdit*>("timeoutEdit");
    timeout->setText(text);
    dialog.findChild<QPushButton*>("sendButton")->click();
    QCOMPARE(capture.Only(), QString("Please enter an integer between 0 and 255."));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.focusWidget(), timeout);
  }

  // The timeout is still read and checked after "never use" has disabled its edit, so 300 blocks
  // sending.
  void checksTheTimeoutWhileDisabled() {
    DialogMessageCapture capture;
    CDgpsModeDlg dialog;
    dialog.findChild<QLineEdit*>("timeoutEdit")->setText("300");
    dialog.findChild<QRadioButton*>("neverUseRadio")->click();
    dialog.findChild<QPushButton*>("sendButton")->click();
    QCOMPARE(capture.Only(), QString("Please enter an integer between 0 and 255."));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
  }

  void sendGivesModeAndTimeout() {
    CDgpsModeDlg dialog;
    dialog.findChild<QRadioButton*>("exclusiveRadio")->click();
    dialog.findChild<QLineEdit*>("timeoutEdit")->setText("255");
    dialog.findChild<QPushButton*>("sendButton")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // 255, the top of the range, is accepted and appears as the last payload byte.
    QCOMPARE(EncodeDgpsMode(dialog.value()), (Payload{138, 1, 255}));
  }
};

QTEST_MAIN(DgpsModeDialogTest)
#include "dgps_mode_dialog_test.moc"
