/*
 * Checks the static navigation dialog: it opens with Disable selected every time and Cancel
 * rejects it. Send accepts it with the chosen value, and the encoder turns that value into a
 * payload whose second byte is 1 for Enable and 0 for Disable.
 */
#include "app/static_nav_dialog.h"

#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "protocol/command_encoders.h"

class StaticNavDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // Two runs show that clicking Enable before cancelling does not carry over to the next dialog.
  void opensDisabledEveryTime() {
    for (int run = 0; run < 2; ++run) {
      CStaticNavDlg dialog;
      QCOMPARE(dialog.windowTitle(), QString("Static Navigation"));
      QVERIFY(dialog.findChild<QRadioButton*>("disableRadio")->isChecked());
      QVERIFY(!dialog.findChild<QRadioButton*>("enableRadio")->isChecked());
      dialog.findChild<QRadioButton*>("enableRadio")->click();
      dialog.findChild<QPushButton*>("cancelButton")->click();
      QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
  }

  void sendGivesTheSelection() {
    CStaticNavDlg dialog;
    dialog.findChild<QRadioButton*>("enableRadio")->click();
    dialog.findChild<QPushButton*>("sendButton")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(EncodeStaticNavigation(dialog.value()), (Payload{143, 1}));

    CStaticNavDlg other;
    other.findChild<QPushButton*>("sendButton")->click();
    QCOMPARE(EncodeStaticNavigation(other.value()), (Payload{143, 0}));
  }
};

QTEST_MAIN(StaticNavDialogTest)
#include "static_nav_dialog_test.moc"
