/*
 * Tests the receiver initialization dialog against a fake profile and a program state whose
 * software generation shapes the dialog. The dialog reads its starting values from the
 * ReceiverInit section when it opens. The reset mode decides which fields are enabled. Send
 * validates every field before writing anything back. Position and clock can also be loaded from a
 * text file through the replaceable `choosePositionFile` hook, so no file picker opens. Accepted
 * values are checked both in the profile and in the payload built by
 * `EncodeNavigationInitialization`.
 */
#include "app/receiver_init_dialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <ctime>

#include "dialog_validation_capture.h"
#include "fake_profile.h"
#include "protocol/command_encoders.h"
#include "protocol/program_state.h"
#include "temp_dir.h"

namespace {
const char kSection[] = "ReceiverInit";
}  // namespace

class ReceiverInitDialogTest : public QObject {
  Q_OBJECT

 private:
  FakeProfile profile_;
  ProgramState state_;
  // Held here rather than on the stack so that `Open` can rebuild it mid-test and `cleanup` can
  // destroy it before the next test.
  std::unique_ptr<CReceiverInitDlg> dialog_;

  // The generation must be set before construction, because the dialog lays out its reset modes
  // and box labels from it as it opens. A second call replaces the previous dialog.
  void Open(int generation = 2, bool nmeaSwitch = false) {
    state_.RxSoftwareGeneration = generation;
    dialog_ = std::make_unique<CReceiverInitDlg>(profile_, state_, nmeaSwitch);
  }
  template <typename T>
  T* Find(const QString& name) {
    return dialog_->findChild<T*>(name);
  }
  QLineEdit* Edit(const char* name) { return Find<QLineEdit>(name); }
  QRadioButton* Mode(int mode) { return Find<QRadioButton>(QString("resetRadio%1").arg(mode)); }
  QCheckBox* Box(const char* name) { return Find<QCheckBox>(name); }
  void Send() { Find<QPushButton>("sendButton")->click(); }
  // The -99 default lets a test tell a written value apart from a key the dialog never stored.
  int Stored(const char* key) { return profile_.GetInt(kSection, key, -99); }

 private slots:
  // QtTest reuses one test object for all test functions, so the profile and state are reset here
  // to keep stored keys from crossing tests.
  void init() {
    profile_ = FakeProfile();
    state_ = ProgramState();
  }
  void cleanup() { dialog_.reset(); }

  void opensWithTheStoredValues() {
    profile_.WriteText(kSection, "X", "-2430000");
    profile_.WriteText(kSection, "Y", "-4700000");
    profile_.WriteText(kSection, "Z", "3540000");
    profile_.WriteText(kSection, "Clock", "96000");
    profile_.WriteInt(kSection, "WeekNo", 1100);
    profile_.WriteText(kSection, "TOW", "12345");
    profile_.WriteInt(kSection, "ResetMode", 1);
    profile_.WriteInt(kSection, "EnableDebugMessages", 1);
    Open();
    QCOMPARE(dialog_->windowTitle(), QString("Receiver Initialization"));
    QCOMPARE(Edit("xEdit")->text(), QString("-2430000"));
    QCOMPARE(Edit("yEdit")->text(), QString("-4700000"));
    QCOMPARE(Edit("zEdit")->text(), QString("3540000"));
    QCOMPARE(Edit("clockEdit")->text(), QString("96000"));
    QCOMPARE(Edit("weekEdit")->text(), QString("1100"));
    // The stored time of week 12345 is held in hundredths, so the edit shows 12345 / 100 = 123,
    // with the remainder dropped.
    QCOMPARE(Edit("towEdit")->text(), QString("123"));
    QCOMPARE(Edit("channelsEdit")->text(), QString("12"));  // stored 0
    QVERIFY(Mode(1)->isChecked());
    QVERIFY(Box("developmentDataBox")->isChecked());
    QVERIFY(!Box("rawTrackBox")->isChecked());
  }

  void sendFocusedAtOpening() {
    Open();
    dialog_->show();
    QCOMPARE(dialog_->focusWidget(), static_cast<QWidget*>(Find<QPushButton>("sendButton")));
  }

  // Opening and sending without edits turns 12345 into 123 and back into 12300, losing the last
  // two digits. The same value reaches the message.
  void timeOfWeekIsStoredInHundredths() {
    profile_.WriteText(kSection, "TOW", "12345");
    Open();
    Send();
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
    QCOMPARE(profile_.GetText(kSection, "TOW", ""), std::string("12300"));
    QCOMPARE(dialog_->value().timeOfWeek, 12300u);
  }

  void generation2OffersTheFactoryResetAndNavLibData() {
    Open(2);
    QCOMPARE(Box("rawTrackBox")->text(), QString("Enable Nav Lib Data"));
    QVERIFY(Mode(4)->isVisibleTo(dialog_.get()));
  }

  // Reset mode 4 is offered only from generation 2, so a stored 4 falls back to mode 3. Send then
  // overwrites the stored mode with 3.
  void olderGenerationsFallBackToColdStart() {
    profile_.WriteInt(kSection, "ResetMode", 4);
    Open(1);
    QCOMPARE(Box("rawTrackBox")->text(), QString("Enable Raw Track Data"));
    QVERIFY(!Mode(4)->isVisibleTo(dialog_.get()));
    QVERIFY(Mode(3)->isChecked());
    Send();
    QCOMPARE(Stored("ResetMode"), 3);
  }

  void onlyWarmStartWithInitTakesPositionAndTime() {
    Open();
    Mode(0)->click();
    for (const char* name :
         {"xEdit", "yEdit", "zEdit", "clockEdit", "channelsEdit", "weekEdit", "towEdit"}) {
      QVERIFY2(!Edit(name)->isEnabled(), name);
    }
    QVERIFY(!Box("useDosTimeBox")->isEnabled());
    Mode(2)->click();
    for (const char* name :
         {"xEdit", "yEdit", "zEdit", "clockEdit", "channelsEdit", "weekEdit", "towEdit"}) {
      QVERIFY2(Edit(name)->isEnabled(), name);
    }
    // Ticking this box disables only week and time of week. The position fields stay editable.
    Box("useDosTimeBox")->click();
    QVERIFY(!Edit("weekEdit")->isEnabled());
    QVERIFY(!Edit("towEdit")->isEnabled());
    QVERIFY(Edit("xEdit")->isEnabled());
  }

  // The NMEA switch is on so that all three boxes exist. Mode 4 greys them out but keeps the
  // stored raw-track check, which becomes editable again in mode 3.
  void factoryDisablesTheMessageBoxesButKeepsTheirChecks() {
    profile_.WriteInt(kSection, "EnableRawTrackMessages", 1);
    Open(2, true);
    Mode(4)->click();
    for (const char* name : {"rawTrackBox", "developmentDataBox", "developmentNmeaBox"}) {
      QVERIFY2(!Box(name)->isEnabled(), name);
    }
    QVERIFY(Box("rawTrackBox")->isChecked());
    Mode(3)->click();
    QVERIFY(Box("rawTrackBox")->isEnabled());
  }

  void developmentNmeaNeedsTheSwitch() {
    profile_.WriteInt(kSection, "EnableDebugNMEA", 1);
    Open(2, false);
    QVERIFY(!Box("developmentNmeaBox")->isVisibleTo(dialog_.get()));
    QVERIFY(!Box("developmentNmeaBox")->isChecked());
    // Without the switch the box stays hidden and unchecked, so Send overwrites the stored 1 with
    // 0. The profile is set back to 1 before reopening.
    Send();
    QCOMPARE(Stored("EnableDebugNMEA"), 0);

    profile_.WriteInt(kSection, "EnableDebugNMEA", 1);
    Open(2, true);
    QVERIFY(Box("developmentNmeaBox")->isVisibleTo(dialog_.get()));
    QVERIFY(Box("developmentNmeaBox")->isChecked());
  }

  void rightDoubleClickTogglesDevelopmentNmea() {
    Open(2, false);
    dialog_->show();
    QCheckBox* box = Box("developmentNmeaBox");
    // A right double-click toggles the box's visibility and a left one does nothing. Hiding the
    // box also unchecks it, as the last two checks show.
    QTest::mouseDClick(dialog_.get(), Qt::RightButton, {}, QPoint(2, 2));
    QVERIFY(box->isVisible());
    box->click();
    QVERIFY(box->isChecked());
    QTest::mouseDClick(dialog_.get(), Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(box->isVisible());
    QTest::mouseDClick(dialog_.get(), Qt::RightButton, {}, QPoint(2, 2));
    QVERIFY(!box->isVisible());
    QVERIFY(!box->isChecked());
  }

  // Only mode 2 enforces 1 to 12. In cold or hot start an out-of-range count such as 13 or 0 is
  // accepted and stored as typed.
  void channelsAreCheckedOnlyForWarmStartWithInit_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("channels");
    QTest::addColumn<bool>("refused");
    QTest::newRow("warm init 0") << 2 << "0" << true;
    QTest::newRow("warm init 13") << 2 << "13" << true;
    QTest::newRow("warm init 1") << 2 << "1" << false;
    QTest::newRow("cold 13") << 3 << "13" << false;
    QTest::newRow("hot 0") << 0 << "0" << false;
  }
  void channelsAreCheckedOnlyForWarmStartWithInit() {
    QFETCH(int, mode);
    QFETCH(QString, channels);
    QFETCH(bool, refused);
    DialogMessageCapture capture;
    Open();
    // Mode 2 is chosen first so that the edit is enabled when filled, and then the mode under test
    // is selected before sending.
    Mode(2)->click();
    Edit("channelsEdit")->setText(channels);
    Mode(mode)->click();
    Send();
    if (refused) {
      QCOMPARE(capture.Only(), QString("Number of Channels Must Be Between 1 and 12"));
      QCOMPARE(dialog_->result(), int(QDialog::Rejected));
      QCOMPARE(dialog_->focusWidget(), static_cast<QWidget*>(Edit("channelsEdit")));
      // No Channels key after a refusal shows that validation finishes before any value is
      // written.
      QVERIFY(!profile_.Has(kSection, "Channels"));
    } else {
      QVERIFY(capture.warnings.isEmpty());
      QCOMPARE(dialog_->result(), int(QDialog::Accepted));
      QCOMPARE(Stored("Channels"), channels.toInt());
    }
  }

  void refusesFieldsThatAreNotWholeNumbers_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("X") << "xEdit"
                       << "12.5"
                       << "Please enter an integer.";
    QTest::newRow("Clock") << "clockEdit"
                           << "fast"
                           << "Please enter an integer.";
    // An empty edit is refused like any other non-number.
    QTest::newRow("Time of Week") << "towEdit"
                                  << ""
                                  << "Please enter an integer.";
    QTest::newRow("Week Number") << "weekEdit"
                                 << "-1"
                                 << "Please enter a positive integer.";
    QTest::newRow("Channels") << "channelsEdit"
                              << "x"
                              << "Please enter a positive integer.";
  }
  void refusesFieldsThatAreNotWholeNumbers() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    DialogMessageCapture capture;
    Open();
    // Mode 2 enables every edit, so the refused field can receive the focus asserted below.
    Mode(2)->click();
    // The temporary byte array lives until the end of this statement, which is long enough for
    // `Edit` to use its data.
    QLineEdit* edit = Edit(field.toLatin1().constData());
    edit->setText(text);
    Send();
    QCOMPARE(capture.Only(), message);
    QCOMPARE(dialog_->result(), int(QDialog::Rejected));
    QCOMPARE(dialog_->focusWidget(), static_cast<QWidget*>(edit));
    // ResetMode is absent because a refusal stops Send before anything is stored.
    QVERIFY(!profile_.Has(kSection, "ResetMode"));
  }

  void cancelStoresNothing() {
    Open();
    Edit("xEdit")->setText("5");
    Find<QPushButton>("cancelButton")->click();
    QCOMPARE(dialog_->result(), int(QDialog::Rejected));
    QVERIFY(!profile_.Has(kSection, "X"));
  }

  void sendStoresEverythingAndBuildsTheMessage() {
    Open(2);
    // The values are typed while mode 2 enables the edits, then the mode is switched to 3. The
    // checks below show they are still stored.
    Mode(2)->click();
    Edit("xEdit")->setText("-2430000");
    Edit("yEdit")->setText("1");
    Edit("zEdit")->setText("2");
    Edit("clockEdit")->setText("3");
    Edit("weekEdit")->setText("1100");
    Edit("towEdit")->setText("100");
    Edit("channelsEdit")->setText("8");
    Mode(3)->click();
    // Both boxes start unchecked in a fresh profile, so one click each turns them on and they are
    // stored as 1. Without the NMEA switch the NMEA flag is stored as 0.
    Box("rawTrackBox")->click();
    Box("developmentDataBox")->click();
    Send();
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
    QCOMPARE(profile_.GetText(kSection, "X", ""), std::string("-2430000"));
    QCOMPARE(Stored("WeekNo"), 1100);
    QCOMPARE(Stored("Channels"), 8);
    QCOMPARE(Stored("ResetMode"), 3);
    QCOMPARE(Stored("EnableRawTrackMessages"), 1);
    QCOMPARE(Stored("EnableDebugMessages"), 1);
    QCOMPARE(Stored("EnableDebugNMEA"), 0);

    // The time structure is passed along as the call requires, but this test never reads it.
    std::tm unused{};
    const Payload payload = EncodeNavigationInitialization(dialog_->value(), unused);
    QCOMPARE(payload.size(), size_t{25});
    QCOMPARE(payload.front(), uint8_t{128});
    QCOMPARE(payload.back(), uint8_t{0x34});
    // The 25-byte payload carries the channel count 8 typed above in its byte 23.
    QCOMPARE(payload[23], uint8_t{8});
  }

  void loadFillsPositionAndClockFromAFile() {
    DialogMessageCapture capture;
    TempDir dir;
    // An over-long first line is cut, not carried into the next value.
    const std::string longLine = "7" + std::string(120, 'x');
    const std::string path = dir.Write("home.pos", longLine + "\n-200\n300abc\n");
    Open();
    Edit("clockEdit")->setText("55");
    Edit("weekEdit")->setText("9");
    // The hook returns the temporary file, so the load button reads it without opening a file
    // dialog.
    dialog_->choosePositionFile = [&] { return QString::fromStdString(path); };
    Find<QPushButton>("loadButton")->click();
    // The first line is 7 followed by 120 letters. Only the leading 7 is kept, and the next value
    // still comes from the second line. On the third line, "300abc" keeps its leading digits, 300.
    QCOMPARE(Edit("xEdit")->text(), QString("7"));
    QCOMPARE(Edit("yEdit")->text(), QString("-200"));
    QCOMPARE(Edit("zEdit")->text(), QString("300"));
    QCOMPARE(Edit("clockEdit")->text(), QString("0"));  // missing fourth line
    // The week number is not part of the file, so it keeps the 9 typed earlier.
    QCOMPARE(Edit("weekEdit")->text(), QString("9"));
    QVERIFY(capture.stops.isEmpty());
  }

  void loadCancelledOrUnreadableChangesNothing() {
    DialogMessageCapture capture;
    TempDir dir;
    Open();
    Edit("xEdit")->setText("11");
    // An empty path stands for a cancelled choice. It changes nothing and shows no error.
    dialog_->choosePositionFile = [] { return QString(); };
    Find<QPushButton>("loadButton")->click();
    QCOMPARE(Edit("xEdit")->text(), QString("11"));
    QVERIFY(capture.stops.isEmpty());

    const QString missing = QString::fromStdString(dir.File("missing.pos"));
    dialog_->choosePositionFile = [&] { return missing; };
    Find<QPushButton>("loadButton")->click();
    QCOMPARE(Edit("xEdit")->text(), QString("11"));
    QCOMPARE(capture.stops.size(), 1);
    // An unreadable file raises one stop message that begins with the path, and the fields keep
    // their values.
    QVERIFY(capture.stops.front().startsWith(missing));
  }
};

QTEST_MAIN(ReceiverInitDialogTest)
#include "receiver_init_dialog_test.moc"
