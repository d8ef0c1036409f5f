/*
 * Checks the navigation mode dialog against the receiver software generation held in a
 * ProgramState. It covers which controls each generation shows, its default timeouts, and how
 * radio buttons and check boxes enable or force dependent controls. It also checks which entries
 * are refused with which message, and the message 136 payload EncodeNavigationMode builds from
 * value(). Each test calls Open to set the generation and build a fresh dialog, reaches controls
 * by object name through Find, and cleanup destroys the dialog so no widget outlives its test.
 */
#include "app/nav_mode_dialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "dialog_validation_capture.h"
#include "protocol/command_encoders.h"
#include "protocol/program_state.h"

class NavModeDialogTest : public QObject {
  Q_OBJECT

 private:
  // Lives for the whole run; Open sets only its generation before each dialog is built from it.
  ProgramState state_;
  std::unique_ptr<CNavModeDlg> dialog_;

  // Replacing dialog_ destroys any dialog already open, so a test may call Open again to compare
  // generations.
  void Open(int generation) {
    state_.RxSoftwareGeneration = generation;
    dialog_ = std::make_unique<CNavModeDlg>(state_);
  }
  // Looks a child up by its object name; the tests treat these names as the dialog's interface.
  template <typename T>
  T* Find(const char* name) {
    return dialog_->findChild<T*>(name);
  }
  QString Text(const char* name) { return Find<QLineEdit>(name)->text(); }
  // isVisibleTo asks whether the widget would show once the dialog shows, so visibility can be
  // checked without putting a window on screen.
  bool Visible(const char* name) { return Find<QWidget>(name)->isVisibleTo(dialog_.get()); }
  void Send() { Find<QPushButton>("sendButton")->click(); }

 private slots:
  void cleanup() { dialog_.reset(); }

  void opensWithTheDefaultsOfGeneration1() {
    Open(1);
    QCOMPARE(dialog_->windowTitle(), QString("Navigation Mode Control"));
    QVERIFY(!Visible("enable3dBox"));
    QVERIFY(Find<QCheckBox>("enable3dBox")->isChecked());
    QVERIFY(Visible("altitudeConstraintBox"));
    QVERIFY(Find<QCheckBox>("altitudeConstraintBox")->isChecked());
    QVERIFY(Find<QRadioButton>("holdRadio0")->isChecked());
    QVERIFY(Find<QRadioButton>("lastComputedRadio")->isChecked());
    // The dynamic input source is hidden and disabled on generation 1, and it stays disabled even
    // after hold mode 0 is chosen again.
    QVERIFY(!Visible("dynamicInputRadio"));
    QVERIFY(!Find<QRadioButton>("dynamicInputRadio")->isEnabled());
    QCOMPARE(Text("altitudeEdit"), QString("0"));
    QVERIFY(Find<QRadioButton>("degradedRadio1")->isChecked());
    QCOMPARE(Text("degradedTimeoutEdit"), QString("60"));
    QVERIFY(Visible("coastTimeoutEdit"));
    QCOMPARE(Text("coastTimeoutEdit"), QString("0"));
    QVERIFY(Find<QCheckBox>("deadReckoningBox")->isChecked());
    QCOMPARE(Text("drTimeoutEdit"), QString("30"));
    QVERIFY(!Find<QCheckBox>("trackSmoothingBox")->isChecked());
  }

  void generation2HasShorterTimeoutsAndFewerControls() {
    Open(2);
    // Generation 2 halves both default timeouts: 60 becomes 30 and 30 becomes 15.
    QCOMPARE(Text("degradedTimeoutEdit"), QString("30"));
    QCOMPARE(Text("drTimeoutEdit"), QString("15"));
    QVERIFY(!Visible("altitudeConstraintBox"));
    QVERIFY(!Visible("coastTimeoutEdit"));
  }

  void disablingAltitudeHoldDisablesTheSource() {
    Open(1);
    Find<QRadioButton>("holdRadio2")->click();
    QVERIFY(!Find<QRadioButton>("lastComputedRadio")->isEnabled());
    QVERIFY(!Find<QRadioButton>("fixedToRadio")->isEnabled());
    QVERIFY(!Find<QLineEdit>("altitudeEdit")->isEnabled());
    Find<QRadioButton>("holdRadio0")->click();
    QVERIFY(Find<QRadioButton>("lastComputedRadio")->isEnabled());
    QVERIFY(Find<QLineEdit>("altitudeEdit")->isEnabled());
    QVERIFY(!Find<QRadioButton>("dynamicInputRadio")->isEnabled());
  }

  // On generation 2, hold mode 1 selects the fixed altitude and locks out the last computed source
  // until another hold mode is chosen; generation 1 keeps the last computed source selected and
  // usable.
  void alwaysHoldingForcesAFixedAltitudeOnGeneration2() {
    Open(2);
    Find<QRadioButton>("holdRadio1")->click();
    QVERIFY(Find<QRadioButton>("fixedToRadio")->isChecked());
    QVERIFY(!Find<QRadioButton>("lastComputedRadio")->isEnabled());
    Find<QRadioButton>("holdRadio0")->click();
    QVERIFY(Find<QRadioButton>("lastComputedRadio")->isEnabled());

    Open(1);
    Find<QRadioButton>("holdRadio1")->click();
    QVERIFY(Find<QRadioButton>("lastComputedRadio")->isChecked());
    QVERIFY(Find<QRadioButton>("lastComputedRadio")->isEnabled());
  }

  void timeoutsFollowTheirModes() {
    Open(1);
    Find<QRadioButton>("degradedRadio4")->click();
    QVERIFY(!Find<QLineEdit>("degradedTimeoutEdit")->isEnabled());
    Find<QRadioButton>("degradedRadio0")->click();
    QVERIFY(Find<QLineEdit>("degradedTimeoutEdit")->isEnabled());
    Find<QCheckBox>("deadReckoningBox")->click();
    QVERIFY(!Find<QLineEdit>("drTimeoutEdit")->isEnabled());
    Find<QCheckBox>("deadReckoningBox")->click();
    QVERIFY(Find<QLineEdit>("drTimeoutEdit")->isEnabled());
  }

  // Letters in the altitude field get a plain integer message rather than the range message, so a
  // parse failure is reported before any range check.
  void refusesValues_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("altitude low") << "altitudeEdit"
                                  << "-1001"
                                  << "Please enter an integer between -1000 and 10000.";
    QTest::newRow("altitude high") << "altitudeEdit"
                                   << "10001"
                                   << "Please enter an integer between -1000 and 10000.";
    QTest::newRow("altitude letters") << "altitudeEdit"
                                      << "sea"
                                      << "Please enter an integer.";
    QTest::newRow("degraded 121") << "degradedTimeoutEdit"
                                  << "121"
                                  << "Please enter an integer between 0 and 120.";
    QTest::newRow("coast 300") << "coastTimeoutEdit"
                               << "300"
                               << "Please enter an integer between 0 and 255.";
    QTest::newRow("dr negative") << "drTimeoutEdit"
                                 << "-1"
                                 << "Please enter an integer between 0 and 255.";
  }
  void refusesValues() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    // The capture is made before the dialog exists and read after send, expecting the single
    // message for the bad field.
    DialogMessageCapture capture;
    Open(1);
    auto* edit = dialog_->findChild<QLineEdit*>(field);
    edit->setText(text);
    Send();
    QCOMPARE(capture.Only(), message);
    QCOMPARE(dialog_->result(), int(QDialog::Rejected));
    // Focus returns to the field that failed so the user can correct it.
    QCOMPARE(dialog_->focusWidget(), edit);
  }

  // Generation 1 defaults: the 60 and 30 in bytes 11 and 12 are the degraded and dead reckoning
  // timeouts shown when the dialog opens.
  void defaultsGoOutAsMessage136() {
    Open(1);
    Send();
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
    QCOMPARE(EncodeNavigationMode(dialog_->value()),
             (Payload{136, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 60, 30, 0}));
  }

  // The degraded timeout 120 lands in byte 11, where the default sends 60, and the altitude goes
  // into bytes 6 and 7 high byte first.
  void changedValuesGoOutInTheirFields() {
    Open(2);
    Find<QRadioButton>("holdRadio1")->click();
    Find<QLineEdit>("altitudeEdit")->setText("1500");
    Find<QRadioButton>("degradedRadio3")->click();
    Find<QLineEdit>("degradedTimeoutEdit")->setText("120");
    Find<QCheckBox>("deadReckoningBox")->click();
    Find<QCheckBox>("trackSmoothingBox")->click();
    Send();
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
    // Dead reckoning off sends no timeout; 1500 m = 0x05DC.
    QCOMPARE(EncodeNavigationMode(dialog_->value()),
             (Payload{136, 1, 1, 3, 1, 0, 0x05, 0xDC, 1, 1, 0, 120, 0, 1}));
  }
};

QTEST_MAIN(NavModeDialogTest)
#include "nav_mode_dialog_test.moc"
