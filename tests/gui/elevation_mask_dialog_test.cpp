/*
 * Checks the elevation mask dialog. It opens with tracking at 5 (its edit disabled) and navigation
 * at 7.5. It refuses angles outside -20 to 90 as well as non-numbers. On send it yields a value
 * whose encoding carries both angles in tenths of a degree.
 */
#include "app/elevation_mask_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "dialog_test_support.h"
#include "protocol/command_encoders.h"

class ElevationMaskDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void opensWithTheDefaultsAndAFixedTrackingMask() {
    CElevationMaskDlg dialog;
    QCOMPARE(dialog.windowTitle(), QString("Elevation Mask"));
    auto* tracking = dialog.findChild<QLineEdit*>("trackingEdit");
    QCOMPARE(tracking->text(), QString("5"));
    QCOMPARE(dialog.findChild<QLineEdit*>("navigationEdit")->text(), QString("7.5"));
    QVERIFY(!tracking->isEnabled());
  }

  void refusesBadAngles_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("90.5") << "navigationEdit"
                          << "90.5"
                          << "Please enter a number between -20 and 90.";
    QTest::newRow("-20.5") << "navigationEdit"
                           << "-20.5"
                           << "Please enter a number between -20 and 90.";
    QTest::newRow("letters") << "navigationEdit"
                             << "high"
                             << "Please enter a number.";
    // The disabled tracking edit is still range-checked.
    QTest::newRow("tracking too") << "trackingEdit"
                                  << "91"
                                  << "Please enter a number between -20 and 90.";
  }
  void refusesBadAngles() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    CElevationMaskDlg dialog;
    ExpectRefusal(dialog, field, text, message);
  }

  void defaultsGoOutAsTenthsOfADegree() {
    CElevationMaskDlg dialog;
    dialog.findChild<QPushButton*>("sendButton")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // After 139, tracking 5 becomes 50 and navigation 7.5 becomes 75, each sent as two big-endian
    // bytes.
    QCOMPARE(EncodeElevationMask(dialog.value()), (Payload{139, 0, 50, 0, 75}));
  }

  void boundsAreAccepted() {
    CElevationMaskDlg dialog;
    dialog.findChild<QLineEdit*>("navigationEdit")->setText("-20");
    dialog.findChild<QPushButton*>("sendButton")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The lower bound -20 is inclusive: -200 tenths goes out in two's complement as FF 38.
    QCOMPARE(EncodeElevationMask(dialog.value()), (Payload{139, 0, 50, 0xFF, 0x38}));
  }
};

QTEST_MAIN(ElevationMaskDialogTest)
#include "elevation_mask_dialog_test.moc"
