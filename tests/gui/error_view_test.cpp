/*
 * Tests CErrorView through TextViewRig, which opens a view for each test and exposes its list
 * lines, and also tests ErrorSeverityDialog. Error() builds the records fed in. The tests cover
 * which codes each severity class shows and how codes are formatted with their parameters. They
 * also cover the 255-character cut, the 300-line cap, choosing classes through the modal dialog,
 * and trace output split into the list.
 */
#include "views/error_view.h"

#include <QCheckBox>
#include <QPushButton>
#include <QtTest>
#include <cstdio>

#include "views/error_severity_dialog.h"
#include "text_view_rig.h"

namespace {

// Builds an error record whose count equals the number of parameters given; the list must fit in
// params.
MessageRecord Error(int code, std::initializer_list<uint32_t> params = {}) {
  MessageRecord record;
  record.type = 10;
  record.error.id = 10;
  record.error.code = static_cast<uint16_t>(code);
  record.error.count = static_cast<uint16_t>(params.size());
  std::copy(params.begin(), params.end(), record.error.params);
  return record;
}

}  // namespace

class ErrorViewTest : public QObject, protected TextViewRig<CErrorView> {
  Q_OBJECT

 private:
  // Answers the severity dialog once it is up: sets the boxes and presses the button.
  void AnswerDialog(bool notifications, bool warnings, bool alerts, const char* button) {
    // Deferred by a zero timer because the double-click and ChooseSeverities block in the dialog's
    // modal loop. The timer fires inside that loop, when the dialog is the active modal widget,
    // and does nothing if none is up.
    QTimer::singleShot(0, [=] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      dialog->findChild<QCheckBox*>("notifications")->setChecked(notifications);
      dialog->findChild<QCheckBox*>("warnings")->setChecked(warnings);
      dialog->findChild<QCheckBox*>("alerts")->setChecked(alerts);
      dialog->findChild<QPushButton*>(button)->click();
    });
  }

 private slots:
  void init() { OpenRig(); }
  void cleanup() { CloseRig(); }

  void registersWithItsTitle() { ExpectRegistered(kErrorView, "Error Message View"); }

  void showsOnlyCodesOfSelectedClasses_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("notifications");
    QTest::addColumn<bool>("warnings");
    QTest::addColumn<bool>("alerts");
    QTest::addColumn<bool>("shown");
    // Unknown codes never show, even with every class on. The shown rows probe the range ends 1
    // and 0x12 for notifications, 0x1000 and 0x100D for warnings, and 0x2000 and 0x2003 for
    // alerts, while the never rows sit just outside those ranges or below the first.
    QTest::newRow("0 never") << 0 << true << true << true << false;
    QTest::newRow("0x13 never") << 0x13 << true << true << true << false;
    QTest::newRow("0x100E never") << 0x100E << true << true << true << false;
    QTest::newRow("0xFFF never") << 0xFFF << true << true << true << false;
    QTest::newRow("0x2004 never") << 0x2004 << true << true << true << false;
    QTest::newRow("1 notification") << 1 << true << false << false << true;
    QTest::newRow("0x12 notification") << 0x12 << true << false << false << true;
    QTest::newRow("0x12 filtered") << 0x12 << false << true << true << false;
    QTest::newRow("0x1000 warning") << 0x1000 << false << true << false << true;
    QTest::newRow("0x1005 warning") << 0x1005 << false << true << false << true;
    QTest::newRow("0x100D warning") << 0x100D << false << true << false << true;
    QTest::newRow("0x1005 filtered") << 0x1005 << true << false << true << false;
    QTest::newRow("0x2001 warnings only") << 0x2001 << false << true << false << false;
    QTest::newRow("0x2000 alert") << 0x2000 << false << false << true << true;
    QTest::newRow("0x2003 alert") << 0x2003 << false << false << true << true;
  }
  void showsOnlyCodesOfSelectedClasses() {
    QFETCH(int, code);
    QFETCH(bool, notifications);
    QFETCH(bool, warnings);
    QFETCH(bool, alerts);
    view_->SetSeverities(notifications, warnings, alerts);
    Update(Error(code, {1, 2, 3}));
    // QTEST compares against the shown column, so the count is exactly one when the record passes
    // the filter.
    QTEST(Count() == 1, "shown");
  }

  void formatsTheCodesTextWithTheParameters() {
    Update(Error(2, {5, 3}));
    Update(Error(0x1001, {4294967295u}));
    Update(Error(0x2003, {0xBEEF}));
    // Code 1 prints six parameters in hex regardless of its count of two, with the rest as 0.
    Update(Error(1, {0xDEAD, 1}));
    QCOMPARE(Lines(),
             QStringList({"Bad parity from SV 05, subframe 3", "VCO lock lost in 4294967295 msec",
                          "Memory test failed at 0xbeef", "Unknown format: dead 1 0 0 0 0"}));
  }

  void aMultiLineTextIsCutAt255Characters() {
    MessageRecord record = Error(0x1007);
    // Every parameter is 0x80000000, which the format prints as the signed -2147483648; this makes
    // the full text longer than 255 characters.
    for (uint32_t& p : record.error.params) p = 0x80000000u;
    Update(record);
    char full[512];
    const long m = -2147483648L;
    std::snprintf(full, sizeof full,
                  "Krause solution poor:\nPOS = %ld %ld %ld PR = %ld %ld %ld\nSAT1= %ld %ld %ld\n"
                  "SAT2= %ld %ld %ld\nSAT3= %ld %ld %ld\nSAT4= %ld %ld %ld",
                  m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m, m);
    const std::string expected = std::string(full).substr(0, 255);
    QVERIFY(std::strlen(full) > 255);
    // The cut text is split at its newlines, giving one list line per text line.
    QCOMPARE(Lines(), QString::fromStdString(expected).split('\n'));
  }

  void keepsTheNewest300Lines() {
    // There are 301 records with parameters 0 to 300; the first is dropped, so the lines run from
    // 1 to 300.
    for (uint32_t i = 0; i < 301; ++i) Update(Error(0x2001, {i}));
    QCOMPARE(Count(), 300);
    QCOMPARE(Line(0), QString("UART buffer allocation error: 1"));
    QCOMPARE(Line(299), QString("UART buffer allocation error: 300"));
    // Neither a source opening nor a settings change clears the list.
    view_->OnUpdate(kHintSourceOpening, nullptr);
    view_->OnUpdate(kHintSettingsChanged, nullptr);
    QCOMPARE(Count(), 300);
  }

  void doubleClickChoosesTheClassesOnOk() {
    view_->resize(300, 200);
    view_->show();
    AnswerDialog(false, true, false, "ok");
    // The double-click opens the severity dialog. Answering OK with warnings only then leaves
    // 0x1005 shown and the alert 0x2001 hidden.
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton);
    QCOMPARE(view_->showNotifications(), false);
    QCOMPARE(view_->showWarnings(), true);
    QCOMPARE(view_->showAlerts(), false);
    Update(Error(0x1005));
    Update(Error(0x2001));
    QCOMPARE(Count(), 1);
  }

  void cancelKeepsTheClasses() {
    view_->show();
    AnswerDialog(false, false, false, "cancel");
    // All classes start on, and Cancel keeps them on even though every box was cleared.
    view_->ChooseSeverities();
    QCOMPARE(view_->showNotifications(), true);
    QCOMPARE(view_->showWarnings(), true);
    QCOMPARE(view_->showAlerts(), true);
  }

  void dialogStartsWithTheViewsClasses() {
    ErrorSeverityDialog dialog(true, false, true);
    QCOMPARE(dialog.windowTitle(), QString("Select Errors to Display"));
    QCOMPARE(dialog.findChild<QCheckBox*>("notifications")->text(),
             QString("Notification      (least severe)"));
    QCOMPARE(dialog.findChild<QCheckBox*>("alerts")->text(),
             QString("Alert                (most severe)"));
    QVERIFY(dialog.notifications());
    QVERIFY(!dialog.warnings());
    QVERIFY(dialog.alerts());
  }

  void traceLinesAreSplitIntoTheList() {
    // The view is made again after tracing is enabled, and its first line comes from its own
    // initial update; the empty middle line shows as a single space.
    view_.reset();
    fixture_->core->state.traceEnabled = 1;
    MakeView();
    fixture_->core->trace.Write("A\n\nB", "a");
    QCOMPARE(Lines(), QStringList({"Exiting CErrorView::OnInitialUpdate", "A", " ", "B"}));
    view_.reset();
    // The destroyed view is no longer the sink: this must not reach it.
    fixture_->core->trace.Write("later", "a");
  }
};

QTEST_MAIN(ErrorViewTest)
#include "error_view_test.moc"
