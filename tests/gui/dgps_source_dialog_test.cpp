/*
 * Exercises CDgpsSourceDlg, rebuilt in init for each test. It checks which radio and auto-scan
 * boxes are set at start and which controls each source choice enables. It also checks how an
 * out-of-range or non-numeric frequency is refused on OK, and what EncodeDgpsSource makes of
 * value(). The frequency edit and bit-rate list are enabled only under the beacon receiver choice,
 * and only while their own auto box is unchecked. While a box stays checked, the matching value is
 * sent as zero.
 */
#include "app/dgps_source_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "dialog_validation_capture.h"
#include "protocol/command_encoders.h"

class DgpsSourceDialogTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<CDgpsSourceDlg> dialog_;
  // findChild returns null when no child of that type has the name, so a misnamed control fails at
  // its first use.
  template <typename T>
  T* Find(const char* name) {
    return dialog_->findChild<T*>(name);
  }

 private slots:
  void init() { dialog_ = std::make_unique<CDgpsSourceDlg>(); }
  void cleanup() { dialog_.reset(); }

  void opensOnExternalRtcmWithAutoScan() {
    QCOMPARE(dialog_->windowTitle(), QString("DGPS Source"));
    QVERIFY(Find<QRadioButton>("sourceRadio2")->isChecked());
    QVERIFY(Find<QCheckBox>("autoFrequencyBox")->isChecked());
    QVERIFY(Find<QCheckBox>("autoBitRateBox")->isChecked());
    QCOMPARE(Find<QLineEdit>("frequencyEdit")->text(), QString("300000"));
    QCOMPARE(Find<QComboBox>("bitRateList")->currentText(), QString("100"));
    QVERIFY(Find<QPushButton>("okButton") != nullptr);
    // Under the starting source, every scan box and value control is disabled.
    for (QWidget* w : {static_cast<QWidget*>(Find<QCheckBox>("autoFrequencyBox")),
                       static_cast<QWidget*>(Find<QCheckBox>("autoBitRateBox")),
                       static_cast<QWidget*>(Find<QLineEdit>("frequencyEdit")),
                       static_cast<QWidget*>(Find<QComboBox>("bitRateList"))}) {
      QVERIFY(!w->isEnabled());
    }
  }

  void beaconReceiverEnablesWhatAutoScanLeavesOpen() {
    Find<QRadioButton>("sourceRadio3")->click();
    QVERIFY(Find<QCheckBox>("autoFrequencyBox")->isEnabled());
    QVERIFY(Find<QCheckBox>("autoBitRateBox")->isEnabled());
    QVERIFY(!Find<QLineEdit>("frequencyEdit")->isEnabled());
    QVERIFY(!Find<QComboBox>("bitRateList")->isEnabled());
    Find<QCheckBox>("autoFrequencyBox")->click();
    QVERIFY(Find<QLineEdit>("frequencyEdit")->isEnabled());
    QVERIFY(!Find<QComboBox>("bitRateList")->isEnabled());
    Find<QCheckBox>("autoBitRateBox")->click();
    QVERIFY(Find<QComboBox>("bitRateList")->isEnabled());
    // Leaving the beacon choice disables the controls again, even though both auto boxes are now
    // unchecked.
    Find<QRadioButton>("sourceRadio1")->click();
    QVERIFY(!Find<QLineEdit>("frequencyEdit")->isEnabled());
    QVERIFY(!Find<QCheckBox>("autoFrequencyBox")->isEnabled());
  }

  void refusesFrequencies_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The two bounds cases sit one step outside 283500..325000 and get the range message.
    // Negatives and letters get the positive-integer message instead.
    QTest::newRow("283499") << "283499"
                            << "Please enter an integer between 283500 and 325000.";
    QTest::newRow("325001") << "325001"
                            << "Please enter an integer between 283500 and 325000.";
    QTest::newRow("negative") << "-300000"
                              << "Please enter a positive integer.";
    QTest::newRow("letters") << "beacon"
                             << "Please enter a positive integer.";
  }
  void refusesFrequencies() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    DialogMessageCapture capture;
    Find<QRadioButton>("sourceRadio3")->click();
    // Unchecking auto frequency enables the edit, which OK then reads and focuses on refusal.
    Find<QCheckBox>("autoFrequencyBox")->click();
    Find<QLineEdit>("frequencyEdit")->setText(text);
    Find<QPushButton>("okButton")->click();
    QCOMPARE(capture.Only(), message);
    QCOMPARE(dialog_->result(), int(QDialog::Rejected));
    QCOMPARE(dialog_->focusWidget(), Find<QLineEdit>("frequencyEdit"));
  }

  void typedFrequencyAndBitRateGoOutWhenNotScanned() {
    Find<QRadioButton>("sourceRadio3")->click();
    Find<QCheckBox>("autoFrequencyBox")->click();
    Find<QCheckBox>("autoBitRateBox")->click();
    Find<QLineEdit>("frequencyEdit")->setText("283500");
    Find<QComboBox>("bitRateList")->setCurrentText("200");
    Find<QPushButton>("okButton")->click();
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
    // 283500 = 0x0004536C
    QCOMPARE(EncodeDgpsSource(dialog_->value()), (Payload{133, 3, 0x00, 0x04, 0x53, 0x6C, 200}));
  }

  void scannedFrequencyGoesOutAsZero() {
    Find<QRadioButton>("sourceRadio3")->click();
    // Both auto boxes stay checked, so the typed 325000 and the listed 100 are both sent as zeros.
    Find<QLineEdit>("frequencyEdit")->setText("325000");
    Find<QPushButton>("okButton")->click();
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
    QCOMPARE(EncodeDgpsSource(dialog_->value()), (Payload{133, 3, 0, 0, 0, 0, 0}));
  }
};

QTEST_MAIN(DgpsSourceDialogTest)
#include "dgps_source_dialog_test.moc"
