/*
 * Exercises the DozeCycle dialog through its accessor methods, with validation messages captured
 * into messages_ between init and cleanup. The constructor takes a generation and an unrestricted
 * flag. Generation 1 offers eight update rates and hides the acquisition limits, while generation
 * 2 offers ten rates and shows them. The Send helper clicks a mode, sets both combo boxes and
 * presses Send. The tests then read whether the dialog accepted, which message it raised, which
 * widget got focus, and the LowPower value with its encoded payloads. The unrestricted state,
 * toggled by a right double-click or ToggleUnrestricted, skips both the list and the combination
 * checks.
 */
#include "app/doze_cycle_dialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "app/dialog_validation.h"
#include "dialog_test_support.h"

class DozeCycleDialogTest : public QObject {
  Q_OBJECT

 private:
  // Texts of the validation messages raised during the current test; rows compare the whole list,
  // so an empty list means nothing was refused.
  QStringList messages_;

  // Fills the controls and presses "Send"; returns whether the dialog closed.
  static bool Send(CDozeCycleDlg& dialog, int mode, const QString& rate, const QString& onTime) {
    dialog.modeButton(mode)->click();
    dialog.updateRateList()->setCurrentText(rate);
    dialog.onTimeList()->setCurrentText(onTime);
    dialog.sendButton()->click();
    // result() is Accepted only once validation has passed and the dialog has closed; a refused
    // send leaves it not Accepted.
    return dialog.result() == QDialog::Accepted;
  }

 private slots:
  void init() { CaptureValidationMessages(messages_); }
  // Pairs with init so the capture ends after every test function.
  void cleanup() { DialogValidation::RestoreMessageBoxes(); }

  void opensInContinuousWithTheFirstGenerationLists() {
    // Generation 1, with restrictions on.
    CDozeCycleDlg dialog(1, false);
    QCOMPARE(dialog.windowTitle(), QString("DozeCycle Parameters"));
    QVERIFY(dialog.modeButton(0)->isChecked());
    QCOMPARE(dialog.updateRateList()->currentText(), QString("1"));
    // Generation 1 rates run 1 to 8 and its on times end at 900, with eight entries in each list.
    QCOMPARE(dialog.updateRateList()->count(), 8);
    QCOMPARE(dialog.updateRateList()->itemText(7), QString("8"));
    QCOMPARE(dialog.onTimeList()->currentText(), QString("200"));
    QCOMPARE(dialog.onTimeList()->count(), 8);
    QCOMPARE(dialog.onTimeList()->itemText(7), QString("900"));
    QCOMPARE(dialog.maxOffTimeEdit()->text(), QString("30000"));
    QCOMPARE(dialog.maxSearchTimeEdit()->text(), QString("120000"));
    // The acquisition limits are a second-generation command.
    QVERIFY(dialog.maxOffTimeEdit()->isHidden());
    QVERIFY(dialog.maxSearchTimeEdit()->isHidden());
    // The label pairs rates 3 to 8 with the 200 ms on time, matching the refused rows in
    // checksTheTimingCombinations; the double space before the dash is part of the expected text.
    QCOMPARE(dialog.invalidText1()->text(), QString("3  - 8\n\n\n200"));
    QVERIFY(!dialog.invalidText2()->isHidden());
    // In continuous mode the warning box stays hidden and the rate list is disabled; only the doze
    // cycle mode shows and enables them.
    QVERIFY(dialog.invalidSettingsBox()->isHidden());
    QVERIFY(!dialog.updateRateList()->isEnabled());
    // Send holds focus on opening, so Enter presses it.
    QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.sendButton()));
  }

  void secondGenerationOffersTenRatesAndTheLimits() {
    CDozeCycleDlg dialog(2, false);
    QCOMPARE(dialog.updateRateList()->count(), 10);
    QVERIFY(!dialog.maxOffTimeEdit()->isHidden());
    QVERIFY(!dialog.maxSearchTimeEdit()->isHidden());
    // Generation 2 warns instead about rate 1 with 700 to 900 ms on times, and its second label is
    // hidden.
    QCOMPARE(dialog.invalidText1()->text(), QString("1\n\n\n700 - 900"));
    QVERIFY(dialog.invalidText2()->isHidden());
  }

  void onlyDozeCycleEnablesTheTimingAndShowsTheWarning() {
    CDozeCycleDlg dialog(2, false);
    // Mode 1 enables the timing and limit controls and shows the warning; mode 2 disables them and
    // hides the warning again.
    dialog.modeButton(1)->click();
    QVERIFY(dialog.updateRateList()->isEnabled());
    QVERIFY(dialog.onTimeList()->isEnabled());
    QVERIFY(dialog.maxOffTimeEdit()->isEnabled());
    QVERIFY(!dialog.invalidSettingsBox()->isHidden());
    dialog.modeButton(2)->click();
    QVERIFY(!dialog.updateRateList()->isEnabled());
    QVERIFY(!dialog.maxSearchTimeEdit()->isEnabled());
    QVERIFY(dialog.invalidSettingsBox()->isHidden());
  }

  void checksTheTimingCombinations_data() {
    QTest::addColumn<int>("generation");
    QTest::addColumn<bool>("unrestricted");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("onTime");
    QTest::addColumn<QString>("message");  // empty: accepted

    const QString invalid = CDozeCycleDlg::kInvalidSettings;
    // The generation 1 rows bracket each limit. At 200 ms, rates 3 and 8 are refused but 2 passes.
    // At 300 ms, 7 is refused but 6 passes. At 400 ms, even 8 passes.
    QTest::newRow("gen 1, 3 s at 200 ms") << 1 << false << 1 << "3"
                                          << "200" << invalid;
    QTest::newRow("gen 1, 8 s at 200 ms") << 1 << false << 1 << "8"
                                          << "200" << invalid;
    QTest::newRow("gen 1, 2 s at 200 ms") << 1 << false << 1 << "2"
                                          << "200"
                                          << "";
    QTest::newRow("gen 1, 7 s at 300 ms") << 1 << false << 1 << "7"
                                          << "300" << invalid;
    QTest::newRow("gen 1, 6 s at 300 ms") << 1 << false << 1 << "6"
                                          << "300"
                                          << "";
    QTest::newRow("gen 1, 8 s at 400 ms") << 1 << false << 1 << "8"
                                          << "400"
                                          << "";
    // Generation 2 refuses rate 1 at 700 ms, but 600 ms at 1 s and 700 ms at 2 s both pass; rate
    // 10 exists only in this generation's list.
    QTest::newRow("gen 2, 1 s at 700 ms") << 2 << false << 1 << "1"
                                          << "700" << invalid;
    QTest::newRow("gen 2, 1 s at 600 ms") << 2 << false << 1 << "1"
                                          << "600"
                                          << "";
    QTest::newRow("gen 2, 2 s at 700 ms") << 2 << false << 1 << "2"
                                          << "700"
                                          << "";
    QTest::newRow("gen 2, 10 s at 200 ms") << 2 << false << 1 << "10"
                                           << "200"
                                           << "";
    // Mode 0 sends a combination that mode 1 refuses, so the combination check applies only to the
    // doze cycle mode.
    QTest::newRow("continuous is not checked") << 1 << false << 0 << "3"
                                               << "200"
                                               << "";
    // Rates absent from the list (11, or 9 in generation 1) raise the rate message, and an on time
    // of 250 raises the on-time message; with unrestricted set, the same texts pass unchecked.
    QTest::newRow("rate off the list") << 1 << false << 1 << "11"
                                       << "500" << CDozeCycleDlg::kSelectUpdateRate;
    QTest::newRow("9 s off the gen 1 list") << 1 << false << 1 << "9"
                                            << "500" << CDozeCycleDlg::kSelectUpdateRate;
    QTest::newRow("on time off the list") << 1 << false << 1 << "2"
                                          << "250" << CDozeCycleDlg::kSelectOnTime;
    QTest::newRow("unrestricted rate") << 1 << true << 1 << "11"
                                       << "250"
                                       << "";
    QTest::newRow("unrestricted combination") << 1 << true << 1 << "3"
                                              << "200"
                                              << "";
  }
  void checksTheTimingCombinations() {
    QFETCH(int, generation);
    QFETCH(bool, unrestricted);
    QFETCH(int, mode);
    QFETCH(QString, rate);
    QFETCH(QString, onTime);
    QFETCH(QString, message);
    CDozeCycleDlg dialog(generation, unrestricted);
    const bool closed = Send(dialog, mode, rate, onTime);
    if (message.isEmpty()) {
      QVERIFY(messages_.isEmpty());
      QVERIFY(closed);
      // On acceptance the value keeps the mode index and both combo texts exactly as strings.
      QCOMPARE(dialog.value().powerMode, mode);
      QCOMPARE(QString::fromStdString(dialog.value().updateRate), rate);
      QCOMPARE(QString::fromStdString(dialog.value().onTime), onTime);
    } else {
      QCOMPARE(messages_, QStringList{message});
      QVERIFY(!closed);
      // A refusal moves focus to the list that the message names.
      QWidget* list = message == CDozeCycleDlg::kSelectOnTime
                          ? static_cast<QWidget*>(dialog.onTimeList())
                          : static_cast<QWidget*>(dialog.updateRateList());
      QCOMPARE(dialog.focusWidget(), list);
    }
  }

  void rightDoubleClickLiftsTheRestrictions() {
    CDozeCycleDlg dialog(1, false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.modeButton(1)->click();
    QVERIFY(!dialog.invalidSettingsBox()->isHidden());
    // The dialog is shown and exposed first so the synthetic mouse events reach a visible window.
    // A right double-click near its top-left corner lifts the restrictions and hides the warning
    // box, after which rate 11 passes.
    QTest::mouseDClick(&dialog, Qt::RightButton, Qt::NoModifier, QPoint(2, 2));
    QVERIFY(dialog.unrestricted());
    QVERIFY(dialog.invalidSettingsBox()->isHidden());
    QVERIFY(Send(dialog, 1, "11", "200"));
    QVERIFY(messages_.isEmpty());
  }

  void leftDoubleClickChangesNothing() {
    CDozeCycleDlg dialog(1, false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Only the right button toggles.
    QTest::mouseDClick(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QVERIFY(!dialog.unrestricted());
  }

  void toggledBackTheRestrictionsReturn() {
    CDozeCycleDlg dialog(1, true);
    dialog.modeButton(1)->click();
    QVERIFY(dialog.invalidSettingsBox()->isHidden());
    // ToggleUnrestricted flips the flag back, which shows the warning again and refuses rate 11.
    dialog.ToggleUnrestricted();
    QVERIFY(!dialog.invalidSettingsBox()->isHidden());
    QVERIFY(!Send(dialog, 1, "11", "200"));
    QCOMPARE(messages_, QStringList{CDozeCycleDlg::kSelectUpdateRate});
  }

  void refusesAMaximumTimeThatIsNotAWholeNumber_data() {
    QTest::addColumn<QString>("offTime");
    QTest::addColumn<QString>("searchTime");
    QTest::addColumn<bool>("offFocused");
    QTest::newRow("letters") << "30 s"
                             << "120000" << true;
    QTest::newRow("negative") << "-1"
                              << "120000" << true;
    // 4294967296 is 2^32, one past the 4294967295 that sendsWhatTheControlsHold accepts, so the
    // limits must fit in 32 unsigned bits.
    QTest::newRow("beyond 32 bits") << "30000"
                                    << "4294967296" << false;
    QTest::newRow("fraction") << "30000"
                              << "1.5" << false;
  }
  void refusesAMaximumTimeThatIsNotAWholeNumber() {
    QFETCH(QString, offTime);
    QFETCH(QString, searchTime);
    QFETCH(bool, offFocused);
    CDozeCycleDlg dialog(2, false);
    dialog.maxOffTimeEdit()->setText(offTime);
    dialog.maxSearchTimeEdit()->setText(searchTime);
    // The timing used here is valid, so only the limit fields can cause the refusal, and focus
    // goes to whichever field holds the bad text.
    QVERIFY(!Send(dialog, 1, "2", "200"));
    QCOMPARE(messages_, QStringList{"Please enter a positive integer."});
    QCOMPARE(dialog.focusWidget(), offFocused ? static_cast<QWidget*>(dialog.maxOffTimeEdit())
                                              : static_cast<QWidget*>(dialog.maxSearchTimeEdit()));
  }

  void sendsWhatTheControlsHold() {
    CDozeCycleDlg dialog(2, false);
    dialog.maxOffTimeEdit()->setText("45000");
    dialog.maxSearchTimeEdit()->setText("4294967295");
    QVERIFY(Send(dialog, 1, "2", "300"));
    // Generation 2 yields two payloads: the timing command and the acquisition-limits command.
    const std::vector<Payload> sent = EncodeDozeCycle(dialog.value(), 2);
    // The first payload is 151, a zero byte, the wake-on-call flag 0, the duty cycle as two bytes,
    // and the 300 ms on time as 00 00 01 2C.
    QCOMPARE(sent.size(), size_t(2));
    // 300 ms every 2 s: duty cycle 150 tenths of a percent.
    QCOMPARE(Bytes(sent[0]), Bytes({151, 0, 0, 0, 150, 0, 0, 0x01, 0x2C}));
    // After 167, the value 45000 goes out as the four bytes 00 00 AF C8 and 4294967295 as FF FF FF
    // FF, both big-endian, and 16 zero bytes close the payload.
    QByteArray acquisition = Bytes({167, 0, 0, 0xAF, 0xC8, 0xFF, 0xFF, 0xFF, 0xFF});
    acquisition.append(16, '\0');
    QCOMPARE(Bytes(sent[1]), acquisition);
  }

  void wakeOnCallSendsItsFlag() {
    CDozeCycleDlg dialog(1, false);
    QVERIFY(Send(dialog, 2, "1", "200"));
    // Mode 2 sets the flag byte after 151 to 1, and the 200 ms on time fills the last byte.
    QCOMPARE(Bytes(EncodeDozeCycle(dialog.value(), 1).at(0)),
             Bytes({151, 0, 1, 0, 10, 0, 0, 0, 200}));
  }

  void startsFromTheValuesItIsGiven() {
    LowPower shown;
    shown.powerMode = 1;
    shown.updateRate = "4";
    shown.onTime = "700";
    shown.maxOffTime = 12345;
    shown.maxSearchTime = 678;
    // Values passed to the constructor replace every default, and mode 1 leaves the rate list
    // enabled.
    CDozeCycleDlg dialog(2, false, nullptr, shown);
    QVERIFY(dialog.modeButton(1)->isChecked());
    QVERIFY(dialog.updateRateList()->isEnabled());
    QCOMPARE(dialog.updateRateList()->currentText(), QString("4"));
    QCOMPARE(dialog.onTimeList()->currentText(), QString("700"));
    QCOMPARE(dialog.maxOffTimeEdit()->text(), QString("12345"));
    QCOMPARE(dialog.maxSearchTimeEdit()->text(), QString("678"));
  }

  // Typed into a list and ended with Enter: the text stays as typed (no completion to a
  // longer entry) and Enter presses "Send".
  void typedListTextIsSentAsTyped_data() {
    QTest::addColumn<bool>("onTimeList");
    QTest::addColumn<bool>("unrestricted");
    QTest::addColumn<QString>("typed");
    QTest::newRow("on time 50, unrestricted") << true << true << "50";
    QTest::newRow("on time 5, unrestricted") << true << true << "5";
    QTest::newRow("on time 400") << true << false << "400";
    // Generation 2's rate list holds 10 as well as 1, so typing 1 checks that it is not completed
    // to 10.
    QTest::newRow("update rate 1 of 10, unrestricted") << false << true << "1";
    QTest::newRow("update rate 2") << false << false << "2";
  }
  void typedListTextIsSentAsTyped() {
    QFETCH(bool, onTimeList);
    QFETCH(bool, unrestricted);
    QFETCH(QString, typed);
    CDozeCycleDlg dialog(2, unrestricted);
    dialog.modeButton(1)->click();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QComboBox* list = onTimeList ? dialog.onTimeList() : dialog.updateRateList();
    QLineEdit* edit = list->lineEdit();
    // Focus plus selectAll makes the typed keys replace the current entry instead of appending to
    // it.
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QCOMPARE(list->currentText(), typed);
    // Return in the combo's edit reaches Send and closes the dialog with the text as typed.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(QString::fromStdString(onTimeList ? dialog.value().onTime : dialog.value().updateRate),
             typed);
    QVERIFY(messages_.isEmpty());
  }
};

QTEST_MAIN(DozeCycleDialogTest)
#include "doze_cycle_dialog_test.moc"
