/*
 * Exercises the NMEA selection dialog, built from a receiver generation and a switch that shows
 * the development data box. Tests pick list entries, type into each entry's rate combo box and
 * change the baud and checksum settings. They then send and compare value() and the bytes
 * EncodeSetNmeaMode makes from it. init captures validation messages into messages_ and cleanup
 * restores message boxes; two tests show the dialog because they need its real geometry or mouse
 * input.
 */
#include "app/nmea_select_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "app/dialog_validation.h"
#include "dialog_test_support.h"

namespace {

// Copies the rates into a QList so QCOMPARE can compare and print them.
QList<int> Rates(const NmeaSelection& selection) {
  QList<int> rates;
  for (int32_t rate : selection.rates) rates << rate;
  return rates;
}

// Row indices into the message list and into the matching rate combo boxes.
constexpr int kGsv = 3;
constexpr int kVtg = 5;

}  // namespace

class NmeaSelectDialogTest : public QObject {
  Q_OBJECT

 private:
  QStringList messages_;

  // Clicks send and reports whether the dialog ended accepted; a refusal leaves the result
  // unaccepted.
  static bool Send(CNmeaSelectDlg& dialog) {
    dialog.sendButton()->click();
    return dialog.result() == QDialog::Accepted;
  }

 private slots:
  void init() { CaptureValidationMessages(messages_); }
  void cleanup() { DialogValidation::RestoreMessageBoxes(); }

  void defaultsSendFourMessagesAt4800WithChecksums() {
    CNmeaSelectDlg dialog(2, false);
    QCOMPARE(dialog.windowTitle(), QString("Select NMEA Messages"));
    QCOMPARE(dialog.messageList()->count(), 10);
    QCOMPARE(dialog.messageList()->item(9)->text(), QString("User 10"));
    QVERIFY(Send(dialog));
    QVERIFY(messages_.isEmpty());
    QCOMPARE(Rates(dialog.value()), (QList<int>{1, 0, 1, 5, 1, 0, 0, 0, 0, 0}));
    QCOMPARE(dialog.value().baud, std::string("4800"));
    QVERIFY(dialog.value().useChecksums);
    QVERIFY(!dialog.value().developmentData);
    QVERIFY(dialog.selected(0) && !dialog.selected(1) && dialog.selected(kGsv));
    // Each message takes a rate byte and a checksum flag from byte 2 onward, and the baud follows
    // high byte first: 0x12C0 is 4800.
    QCOMPARE(
        Bytes(EncodeSetNmeaMode(kNmeaEnable, dialog.value())),
        Bytes({129, 2, 1, 1, 0, 1, 1, 1, 5, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0x12, 0xC0}));
  }

  // A deselected entry is sent with rate 0 even though its combo box still reads 5.
  void aDeselectedMessageIsSentOffWhateverItsRateSays() {
    CNmeaSelectDlg dialog(1, false);
    dialog.messageList()->item(kGsv)->setSelected(false);
    QCOMPARE(dialog.rateList(kGsv)->currentText(), QString("5"));
    QVERIFY(Send(dialog));
    QCOMPARE(Rates(dialog.value()), (QList<int>{1, 0, 1, 0, 1, 0, 0, 0, 0, 0}));
    QVERIFY(!dialog.selected(kGsv));
  }

  void ratesOfSelectedMessages_data() {
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rate");  // sent rate of VTG; -1: refused
    QTest::newRow("300 selected") << true << "300" << -1;
    QTest::newRow("negative selected") << true << "-1" << -1;
    QTest::newRow("255 selected") << true << "255" << 255;
    QTest::newRow("0 selected") << true << "0" << 0;
    // Rates parse by their leading digits: no digits gives 0 and "7 s" gives 7. Only selected
    // entries are range checked, so an unselected 300 is sent as 0.
    QTest::newRow("text counts as 0") << true << "often" << 0;
    QTest::newRow("leading digits") << true << "7 s" << 7;
    QTest::newRow("300 not selected") << false << "300" << 0;
  }
  void ratesOfSelectedMessages() {
    QFETCH(bool, selected);
    QFETCH(QString, text);
    QFETCH(int, rate);
    CNmeaSelectDlg dialog(2, false);
    dialog.messageList()->item(kVtg)->setSelected(selected);
    dialog.rateList(kVtg)->setEditText(text);
    const bool closed = Send(dialog);
    if (rate < 0) {
      QVERIFY(!closed);
      QCOMPARE(messages_, QStringList{CNmeaSelectDlg::kRateOutOfRange});
      QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.rateList(kVtg)));
    } else {
      QVERIFY(closed);
      QVERIFY(messages_.isEmpty());
      QCOMPARE(dialog.value().rates[kVtg], rate);
    }
  }

  // Generation 1 offers four bauds ending at 38400, and generation 2 adds 57600; payload byte 3 is
  // the first checksum flag and bytes 22 and 23 hold the baud.
  void baudListFollowsTheGeneration() {
    CNmeaSelectDlg first(1, false);
    QCOMPARE(first.baudList()->count(), 4);
    QCOMPARE(first.baudList()->itemText(3), QString("38400"));
    CNmeaSelectDlg second(2, false);
    QCOMPARE(second.baudList()->count(), 5);
    QCOMPARE(second.baudList()->itemText(4), QString("57600"));
    second.baudList()->setCurrentIndex(4);
    second.checksumBox()->setChecked(false);
    QVERIFY(Send(second));
    const Payload payload = EncodeSetNmeaMode(kNmeaEnable, second.value());
    QCOMPARE(int(payload[3]), 0);  // no checksums
    QCOMPARE(int(payload[22]) << 8 | payload[23], 57600);
  }

  // A checked but hidden box is ignored. A right-button double-click near the top-left corner
  // reveals it, and the true switch shows it from the start.
  void developmentDataNeedsTheSwitchOrTheHiddenToggle() {
    CNmeaSelectDlg plain(2, false);
    QVERIFY(plain.developmentBox()->isHidden());
    plain.developmentBox()->setChecked(true);  // not reachable while hidden
    QVERIFY(Send(plain));
    QVERIFY(!plain.value().developmentData);

    CNmeaSelectDlg toggled(2, false);
    toggled.show();
    QVERIFY(QTest::qWaitForWindowExposed(&toggled));
    QTest::mouseDClick(&toggled, Qt::RightButton, Qt::NoModifier, QPoint(2, 2));
    QVERIFY(!toggled.developmentBox()->isHidden());
    toggled.developmentBox()->setChecked(true);
    QVERIFY(Send(toggled));
    QVERIFY(toggled.value().developmentData);

    CNmeaSelectDlg switched(2, true);
    QVERIFY(!switched.developmentBox()->isHidden());
    switched.developmentBox()->setChecked(true);
    // Hiding the box also unchecks it, so a choice made before hiding does not stay checked.
    switched.ToggleDevelopmentData();  // hiding clears it
    QVERIFY(switched.developmentBox()->isHidden());
    QVERIFY(!switched.developmentBox()->isChecked());
  }

  void setDefaultsUndoesEveryChange() {
    CNmeaSelectDlg dialog(2, false);
    dialog.messageList()->clearSelection();
    dialog.messageList()->item(1)->setSelected(true);
    for (int i = 0; i < kNmeaMessageCount; ++i) dialog.rateList(i)->setEditText("9");
    dialog.baudList()->setCurrentIndex(2);
    dialog.checksumBox()->setChecked(false);
    dialog.defaultsButton()->click();
    QVERIFY(Send(dialog));
    QCOMPARE(Rates(dialog.value()), (QList<int>{1, 0, 1, 5, 1, 0, 0, 0, 0, 0}));
    QCOMPARE(dialog.value().baud, std::string("4800"));
    QVERIFY(dialog.value().useChecksums);
  }

  // Geometry exists only once the dialog is shown. Each rate combo box must start at the same
  // dialog y as its list entry and share kEntryHeight, so the two columns line up row by row.
  void rateListsLineUpWithTheMessageEntries() {
    CNmeaSelectDlg dialog(2, false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QListWidget* list = dialog.messageList();
    for (int i = 0; i < kNmeaMessageCount; ++i) {
      const QRect entry = list->visualItemRect(list->item(i));
      QCOMPARE(entry.height(), CNmeaSelectDlg::kEntryHeight);
      const int entryTop = list->viewport()->mapTo(&dialog, entry.topLeft()).y();
      const int rateTop = dialog.rateList(i)->mapTo(&dialog, QPoint(0, 0)).y();
      QCOMPARE(dialog.rateList(i)->height(), CNmeaSelectDlg::kEntryHeight);
      QCOMPARE(rateTop, entryTop);
    }
  }
};

QTEST_MAIN(NmeaSelectDialogTest)
#include "nmea_select_dialog_test.moc"
