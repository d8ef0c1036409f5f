/*
 * Tests the power mask dialog. It opens with both masks at 28 and only the navigation field
 * editable. It refuses values outside 20 to 50 in either field, including the disabled tracking
 * one. On Send it hands both masks to `EncodePowerMask` in tracking, then navigation order.
 */
#include "app/power_mask_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "dialog_test_support.h"
#include "protocol/command_encoders.h"

class PowerMaskDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void opensWithTheDefaultsAndAFixedTrackingMask() {
    CPowerMaskDlg dialog;
    QCOMPARE(dialog.windowTitle(), QString("Power Mask"));
    auto* tracking = dialog.findChild<QLineEdit*>("trackingEdit");
    auto* navigation = dialog.findChild<QLineEdit*>("navigationEdit");
    QCOMPARE(tracking->text(), QString("28"));
    QCOMPARE(navigation->text(), QString("28"));
    QVERIFY(!tracking->isEnabled());
    QVERIFY(navigation->isEnabled());
  }

  void refusesOutOfRange_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("navigation 19") << "navigationEdit"
                                   << "19"
                                   << "Please enter an integer between 20 and 50.";
    QTest::newRow("navigation 51") << "navigationEdit"
                                   << "51"
                                   << "Please enter an integer between 20 and 50.";
    // Letters and 256 get the 0-to-255 text instead of the 20-to-50 one, so the byte check runs
    // before the range check.
    QTest::newRow("navigation letters") << "navigationEdit"
                                        << "abc"
                                        << "Please enter an integer between 0 and 255.";
    QTest::newRow("navigation 256") << "navigationEdit"
                                    << "256"
                                    << "Please enter an integer between 0 and 255.";
    // The disabled tracking field is checked too.
    QTest::newRow("tracking 10") << "trackingEdit"
                                 << "10"
                                 << "Please enter an integer between 20 and 50.";
  }
  void refusesOutOfRange() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    CPowerMaskDlg dialog;
    ExpectRefusal(dialog, field, text, message);
  }

  void sendGivesBothMasks() {
    DialogMessageCapture capture;
    CPowerMaskDlg dialog;
    dialog.findChild<QLineEdit*>("navigationEdit")->setText("50");
    dialog.findChild<QPushButton*>("sendButton")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(capture.warnings.isEmpty());
    // The payload follows its first byte with the fixed tracking mask 28 and then the navigation
    // mask 50 typed above.
    QCOMPARE(EncodePowerMask(dialog.value()), (Payload{140, 28, 50}));
  }
};

QTEST_MAIN(PowerMaskDialogTest)
#include "power_mask_dialog_test.moc"
