/*
 * Drives the message rate dialog through its accessor widgets the way a user would: choose a list
 * entry, type a rate, set the send-now box and click send. Each test then checks the dialog
 * result, the captured validation messages, the focus, and the bytes EncodeMessageRate makes from
 * value(). init routes validation message boxes into messages_ and cleanup restores them, so every
 * refusal is seen as text and no modal box opens.
 */
#include "app/message_rate_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app/dialog_validation.h"
#include "dialog_test_support.h"

class MessageRateDialogTest : public QObject {
  Q_OBJECT

 private:
  // Collects the validation messages the dialog raises during one test function; each refusal here
  // is expected to add exactly one.
  QStringList messages_;

 private slots:
  void init() { CaptureValidationMessages(messages_); }
  void cleanup() { DialogValidation::RestoreMessageBoxes(); }

  void opensOnMeasuredNavigationAtOneSecond() {
    CMessageRateDlg dialog;
    QCOMPARE(dialog.windowTitle(), QString("Set Message Rate"));
    QCOMPARE(dialog.messageList()->count(), 13);
    QCOMPARE(dialog.messageList()->currentIndex(), 0);
    QCOMPARE(dialog.messageList()->currentText(), QString("002  Measured Navigation"));
    QCOMPARE(dialog.messageList()->itemText(12), QString("031  NL Init Data"));
    QCOMPARE(dialog.rateEdit()->text(), QString("1"));
    QVERIFY(!dialog.sendNowBox()->isChecked());
  }

  // The two messages show a two-step check: text that is not an integer in 0..255 (negative,
  // letters, empty, 256) gets the wider message, while 31 through 255 parse but exceed 30 and get
  // the narrower one.
  void refusesRatesOutOfRange_data() {
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("message");
    QTest::newRow("31") << "31"
                        << "Please enter an integer between 0 and 30.";
    QTest::newRow("255") << "255"
                         << "Please enter an integer between 0 and 30.";
    QTest::newRow("256") << "256"
                         << "Please enter an integer between 0 and 255.";
    QTest::newRow("negative") << "-1"
                              << "Please enter an integer between 0 and 255.";
    QTest::newRow("text") << "fast"
                          << "Please enter an integer between 0 and 255.";
    QTest::newRow("empty") << ""
                           << "Please enter an integer between 0 and 255.";
  }
  void refusesRatesOutOfRange() {
    QFETCH(QString, rate);
    QFETCH(QString, message);
    CMessageRateDlg dialog;
    dialog.rateEdit()->setText(rate);
    dialog.sendButton()->click();
    QVERIFY(dialog.result() != QDialog::Accepted);
    QCOMPARE(messages_, QStringList{message});
    // After a refusal the cursor goes back to the rate field so the user can retype.
    QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.rateEdit()));
  }

  // Expected bytes start with 166, then the send-now flag, the message identifier and the rate;
  // entry 4 maps to identifier 8, entry 8 to 27 and entry 12 to 31, and the spaces around " 7 "
  // are dropped.
  void sendsTheChosenMessageAndRate_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("now");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("defaults") << 0 << "1" << false << Bytes({166, 0, 2, 1, 0, 0, 0, 0});
    QTest::newRow("50BPS now, 30 s") << 4 << "30" << true << Bytes({166, 1, 8, 30, 0, 0, 0, 0});
    QTest::newRow("DGPS status off") << 8 << "0" << false << Bytes({166, 0, 27, 0, 0, 0, 0, 0});
    QTest::newRow("last entry") << 12 << " 7 " << false << Bytes({166, 0, 31, 7, 0, 0, 0, 0});
  }
  void sendsTheChosenMessageAndRate() {
    QFETCH(int, entry);
    QFETCH(QString, rate);
    QFETCH(bool, now);
    QFETCH(QByteArray, bytes);
    CMessageRateDlg dialog;
    dialog.messageList()->setCurrentIndex(entry);
    dialog.rateEdit()->setText(rate);
    dialog.sendNowBox()->setChecked(now);
    dialog.sendButton()->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(Bytes(EncodeMessageRate(dialog.value())), bytes);
  }

  // Editing the list's text after choosing entry 4 gives identifier 2, neither the entry's 8 nor
  // the 9 at the start of the typed text.
  void typedTextKeepsIdentifierTwo() {
    CMessageRateDlg dialog;
    dialog.messageList()->setCurrentIndex(4);
    dialog.messageList()->setEditText("009  Thru Put?");
    dialog.sendButton()->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.value().messageId, uint8_t(2));
  }
};

QTEST_MAIN(MessageRateDialogTest)
#include "message_rate_dialog_test.moc"
