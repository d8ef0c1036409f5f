/*
 * Drives the data source, preferences, target software and upload dialogs against a ShellRig built
 * from profile text, whose message boxes are answered at once and recorded in rig.boxes. Each test
 * builds a DialogRig, creates a dialog on the rig's profile and services, then accepts, rejects or
 * clicks it and checks the recorded messages, the focus, the result and the keys written to the
 * profile. Validation tests expect exactly one message and a rejected dialog. Save tests expect no
 * message and the forced or edited values stored.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "app/data_source_dialog.h"
#include "app/preferences_dialog.h"
#include "app/target_software_dialog.h"
#include "app/velk_prog_dialog.h"
#include "platform/posix_serial_port.h"
#include "shell_rig.h"
#include "upload/flash_transfer.h"

namespace {

// The dialogs' own boxes, answered at once.
struct DialogRig {
  // Make runs in the constructor, so the shell exists before any dialog is built on rig.profile
  // and rig.services.
  explicit DialogRig(const std::string& profileText) : rig(profileText) { rig.Make(); }
  ShellRig rig;
  // Returns the texts of the boxes shown so far, in order; comparing the whole vector makes any
  // extra box fail.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& box : rig.boxes) texts.push_back(box.text);
    return texts;
  }
};

// Compared verbatim with the dialogs' messages.
const char kTruthNoFile[] =
    "A file name is required to load true data from a file. Return to data source setup.";
const char kTruthNoWeek[] =
    "A base week number is required to load true data from a file. Return to data source setup.";
const char kTruthNoTow[] =
    "A base time of week is required to load true data from a file. Return to data source "
    "setup.";
const char kMeasNoFile[] = "A file name is required to load measured data from a file.";
const char kMeasBadFile[] = "A problem occurred with opening the specified file.";
const char kMeasNoPort[] =
    "A serial port is required to load measured data from a serial connection. Return to data "
    "source setup.";
const char kMeasNoBaud[] =
    "A baud rate is required to load measured data from a serial connection. Return to data "
    "source setup.";

// Maps a focus column to the dialog's widget; an unknown name gives null.
QWidget* Named(CDataSourceDialog& d, const QString& name) {
  if (name == "trueFile") return d.trueFileEdit();
  if (name == "week") return d.weekEdit();
  if (name == "tow") return d.towEdit();
  if (name == "measFile") return d.measFileEdit();
  if (name == "measPort") return d.measPortList();
  return nullptr;
}

}  // namespace

class ShellDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before all tests, so RecordingView is available to the views the rigs open.
  void initTestCase() { RegisterRecordingViews(); }

  void setupValidation_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Rows append their keys to these bases; in the "truth first" row both the true file and the
    // serial port are empty, and the truth message wins.
    const QString truth = "[Data Sources]\nDataSource=1\nUseTrue=1\nTrueSource=0\nMeasSource=1\n";
    QTest::newRow("truth without file") << truth + "TrueFileName=\nTrueWeekNo=1\nTrueTOW=0\n"
                                        << kTruthNoFile << "trueFile";
    QTest::newRow("truth without week") << truth + "TrueFileName=a.pos\nTrueWeekNo=\nTrueTOW=0\n"
                                        << kTruthNoWeek << "week";
    QTest::newRow("truth without time") << truth + "TrueFileName=a.pos\nTrueWeekNo=9\nTrueTOW=\n"
                                        << kTruthNoTow << "tow";
    const QString meas = "[Data Sources]\nDataSource=1\nUseTrue=0\nMeasSource=0\n";
    QTest::newRow("measured without file") << meas + "MeasBFileName=\n"
                                           << kMeasNoFile << "measFile";
    QTest::newRow("measured file missing") << meas + "MeasBFileName=/nonexistent/capture.bin\n"
                                           << kMeasBadFile << "measFile";
    const QString port = "[Data Sources]\nDataSource=1\nUseTrue=0\nMeasSource=1\n";
    QTest::newRow("no port") << port + "MeasSerialPort=\nMeasSerialBaud=9600\n"
                             << kMeasNoPort << "measPort";
    QTest::newRow("baud not offered") << port + "MeasSerialPort=COM2\nMeasSerialBaud=12345\n"
                                      << kMeasNoBaud << "measPort";
    // Truth is checked before the measured data.
    QTest::newRow("truth first") << truth + "TrueFileName=\nMeasSerialPort=\n"
                                 << kTruthNoFile << "trueFile";
  }
  // Accepting runs the checks: one message, the dialog still rejected, focus on the offending
  // field, and MeasBFileType still unwritten, so a refused accept saves nothing.
  void setupValidation() {
    QFETCH(QString, profile);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    DialogRig d(profile.toStdString());
    CDataSourceDialog dialog(d.rig.profile, d.rig.services, false, false);
    dialog.accept();
    QCOMPARE(d.Texts(), std::vector<std::string>{message.toStdString()});
    QCOMPARE(dialog.result(), int(QDialog::Rejected));  // still open
    QCOMPARE(dialog.focusWidget(), Named(dialog, focus));
    QVERIFY(d.rig.profile.GetText("Data Sources", "MeasBFileType", "").empty());
  }

  void setupSavesForcedValues() {
    TempDir files;
    // A real file, so the check that the measured file exists passes.
    const std::string capture = files.Write("capture.bin", "\xA0\xA2");
    // The profile asks for CSV, measured data off and MeasNBO off; the dialog forces Binary and
    // both boxes on, and saves those forced values on accept.
    DialogRig d(
        "[Data Sources]\nDataSource=1\nUseMeas=0\nMeasNBO=0\nMeasSource=0\n"
        "MeasBFileType=CSV\nMeasBFileName=" +
        capture + "\n");
    CDataSourceDialog dialog(d.rig.profile, d.rig.services, false, false);
    QVERIFY(dialog.useMeasBox()->isChecked());
    QVERIFY(dialog.nboBox()->isHidden());
    QCOMPARE(dialog.formatList()->currentText(), QStringLiteral("Binary"));
    QVERIFY(!dialog.formatList()->isEnabled());
    dialog.useMeasBox()->click();  // cannot be cleared
    QVERIFY(dialog.useMeasBox()->isChecked());
    dialog.accept();
    QVERIFY(d.rig.boxes.empty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(d.rig.profile.GetText("Data Sources", "MeasBFileType", ""), std::string("Binary"));
    QCOMPARE(d.rig.profile.GetInt("Data Sources", "UseMeas", -1), 1);
    QCOMPARE(d.rig.profile.GetInt("Data Sources", "MeasNBO", -1), 1);
    QCOMPARE(d.rig.profile.GetText("Data Sources", "MeasBFileName", ""), capture);
  }

  // Random disables every control for supplied data; accepting checks nothing and saves DataSource
  // 0 and MeasSource 0.
  void randomDisablesSuppliedDataAndSavesFileSource() {
    DialogRig d("[Data Sources]\nDataSource=1\nUseTrue=1\nMeasSource=1\nMeasSerialPort=\n");
    CDataSourceDialog dialog(d.rig.profile, d.rig.services, false, false);
    QVERIFY(dialog.useTrueBox()->isEnabled());
    QVERIFY(dialog.measPortList()->isEnabled());
    QVERIFY(!dialog.measFileEdit()->isEnabled());
    dialog.randomButton()->click();
    for (QWidget* w : std::initializer_list<QWidget*>{
             dialog.useTrueBox(), dialog.useMeasBox(), dialog.trueFileButton(),
             dialog.trueFileEdit(), dialog.trueBrowseButton(), dialog.weekEdit(), dialog.towEdit(),
             dialog.measFileButton(), dialog.measSerialButton(), dialog.measFileEdit(),
             dialog.measBrowseButton(), dialog.measPortList(), dialog.measBaudList(),
             dialog.nboBox()})
      QVERIFY(!w->isEnabled());
    dialog.accept();
    QVERIFY(d.rig.boxes.empty());  // nothing supplied, nothing to check
    QCOMPARE(d.rig.profile.GetInt("Data Sources", "DataSource", -1), 0);
    QCOMPARE(d.rig.profile.GetInt("Data Sources", "MeasSource", -1), 0);
  }

  // Checking the true-data box enables the file controls but leaves the true serial controls
  // disabled; choosing serial for measured data swaps the file edit for the port and baud lists.
  void truthControlsFollowTheirBoxes() {
    DialogRig d("[Data Sources]\nDataSource=1\nUseTrue=0\nMeasSource=0\n");
    CDataSourceDialog dialog(d.rig.profile, d.rig.services, false, false);
    QVERIFY(!dialog.trueFileEdit()->isEnabled());
    QVERIFY(!dialog.weekEdit()->isEnabled());
    dialog.useTrueBox()->click();
    QVERIFY(dialog.trueFileEdit()->isEnabled());
    QVERIFY(dialog.weekEdit()->isEnabled());
    QVERIFY(dialog.towEdit()->isEnabled());
    QVERIFY(!dialog.trueSerialButton()->isEnabled());
    QVERIFY(!dialog.truePortList()->isEnabled());
    QVERIFY(!dialog.trueBaudList()->isEnabled());
    dialog.measSerialButton()->click();
    QVERIFY(!dialog.measFileEdit()->isEnabled());
    QVERIFY(dialog.measPortList()->isEnabled());
    QVERIFY(dialog.measBaudList()->isEnabled());
  }

  void developerOptionsShowNetworkByteOrder() {
    DialogRig d("[Data Sources]\nDataSource=0\nMeasNBO=1\n");
    CDataSourceDialog dialog(d.rig.profile, d.rig.services, true, false);
    QVERIFY(!dialog.nboBox()->isHidden());
    QVERIFY(dialog.nboBox()->isChecked());
    dialog.nboBox()->setChecked(false);
    dialog.accept();
    QCOMPARE(d.rig.profile.GetInt("Data Sources", "MeasNBO", -1), 0);
  }

  // The last constructor argument marks the first run: Cancel is disabled and reject leaves the
  // preset result of -1, while a later dialog rejects normally.
  void cancelRefusedOnlyTheFirstTime() {
    DialogRig d("[Data Sources]\nDataSource=0\n");
    {
      CDataSourceDialog first(d.rig.profile, d.rig.services, false, true);
      QVERIFY(!first.cancelButton()->isEnabled());
      first.setResult(-1);
      first.reject();  // Esc or the close box
      QCOMPARE(first.result(), -1);
    }
    CDataSourceDialog later(d.rig.profile, d.rig.services, false, false);
    QVERIFY(later.cancelButton()->isEnabled());
    later.reject();
    QCOMPARE(later.result(), int(QDialog::Rejected));
  }

  void typedPortPathIsKept() {
    DialogRig d("[Data Sources]\nDataSource=1\nMeasSource=1\nMeasSerialPort=/dev/pts/7\n");
    CDataSourceDialog dialog(d.rig.profile, d.rig.services, false, false);
    QCOMPARE(dialog.measPortList()->currentText(), QStringLiteral("/dev/pts/7"));
    dialog.accept();
    QCOMPARE(d.rig.profile.GetText("Data Sources", "MeasSerialPort", ""),
             std::string("/dev/pts/7"));
  }

  // Escape still leaves generation 2 and does not store the cleared box; the generation buttons
  // store both the choice and the box, which the third dialog then shows unchecked.
  void targetSoftwareButtons() {
    ProgramState state;
    {
      CTargetSoftwareDialog dialog(state);
      QVERIFY(dialog.autoDetectionBox()->isChecked());
      dialog.autoDetectionBox()->setChecked(false);
      QTest::keyClick(&dialog, Qt::Key_Escape);  // generation 2, box not stored
    }
    QCOMPARE(state.RxSoftwareGeneration, 2);
    QVERIFY(state.autoDetection);
    {
      CTargetSoftwareDialog dialog(state);
      dialog.autoDetectionBox()->setChecked(false);
      dialog.generationOneButton()->click();
    }
    QCOMPARE(state.RxSoftwareGeneration, 1);
    QVERIFY(!state.autoDetection);
    {
      CTargetSoftwareDialog dialog(state);
      QVERIFY(!dialog.autoDetectionBox()->isChecked());
      dialog.generationTwoButton()->click();
    }
    QCOMPARE(state.RxSoftwareGeneration, 2);
  }

  // The hook calls SelectTargetSoftware again while the dialog is up; it is shown once, the
  // showing flag is cleared afterwards, and accepting leaves generation 1.
  void targetSoftwareNeverTwice() {
    ShellRig rig("");
    rig.Make();
    int shown = 0;
    rig.onDialog = [&](QDialog& dialog) {
      ++shown;
      rig.services.SelectTargetSoftware();  // e.g. the watchdog while it is up
      dialog.accept();
      return dialog.result();
    };
    rig.services.SelectTargetSoftware();
    QCOMPARE(shown, 1);
    QVERIFY(!rig.core.state.targetSelectionShowing);
    QCOMPARE(rig.core.state.RxSoftwareGeneration, 1);
  }

  // Both ends of the 0.25 to 10000 range are enforced; text that is not a number gets a separate
  // message.
  void preferencesRange_data() {
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("message");
    QTest::newRow("too small") << "0.2"
                               << "Please enter a number between 0.25 and 10000.";
    QTest::newRow("too large") << "10000.5"
                               << "Please enter a number between 0.25 and 10000.";
    QTest::newRow("not a number") << "abc"
                                  << "Please enter a number.";
  }
  void preferencesRange() {
    QFETCH(QString, scale);
    QFETCH(QString, message);
    DialogRig d("");
    CPreferencesDialog dialog(d.rig.profile, d.rig.services);
    dialog.scaleEdit()->setText(scale);
    dialog.accept();
    QCOMPARE(d.Texts(), std::vector<std::string>{message.toStdString()});
    QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.scaleEdit()));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // The default "none" comes back, showing a refused scale is never written.
    QCOMPARE(d.rig.profile.GetText("Map View", "Scale", "none"), std::string("none"));
  }

  void preferencesSaveAndBroadcast() {
    DialogRig d(
        "[Random Data]\nTimer Delay=5000\n[Signal View]\nGraph Type=0\n[Data Sources]\n"
        "DataSource=0\n");
    // Opens the signal view so exactly one RecordingView is present to receive the broadcast; the
    // log is cleared after opening so only the settings hint is counted.
    d.rig.frame->ToggleView(kSignalView, false);
    RecordingView::Log().clear();
    CPreferencesDialog dialog(d.rig.profile, d.rig.services);
    QVERIFY(dialog.barButton()->isChecked());
    QVERIFY(dialog.timerDelayEdit()->isHidden());
    dialog.lineButton()->setChecked(true);
    dialog.headingUpButton()->setChecked(true);
    dialog.scaleEdit()->setText("0.25");
    dialog.centeredBox()->setChecked(true);
    dialog.accept();
    QVERIFY(d.rig.boxes.empty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(d.rig.profile.GetInt("Signal View", "Graph Type", -1), 1);
    QCOMPARE(d.rig.profile.GetInt("Radar View", "Orientation", -1), 1);
    QCOMPARE(d.rig.profile.GetInt("Map View", "Center Fixed", -1), 1);
    // Timer Delay reads 200 after accept, not the stored 5000, while its edit stays hidden.
    QCOMPARE(d.rig.profile.GetInt("Random Data", "Timer Delay", -1), 200);
    // The views re-read their settings.
    QCOMPARE(RecordingView::Log().size(), size_t(1));
    QCOMPARE(RecordingView::Log()[0].hint, int(kHintSettingsChanged));
  }

  // A file name typed into the upload tool is remembered as a picked one is, however
  // the dialog is left.
  void typedUploadNamesAreSaved_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Exit") << "exit";
    QTest::newRow("Esc") << "escape";
    QTest::newRow("left the field") << "edited";
  }
  // Each way of leaving, or just finishing an edit, must store both typed names; the profile is
  // read while the dialog still exists, and Exit or Esc leave it rejected.
  void typedUploadNamesAreSaved() {
    QFETCH(QString, how);
    DialogRig d("");
    PosixSerialPort port;
    FlashTransfer transfer(port, d.rig.clock);
    {
      CUploadDlg dialog(transfer, d.rig.profile, d.rig.services, [] { return false; });
      QLineEdit* target = dialog.fileEdit(CUploadDlg::kTarget);
      QLineEdit* loader = dialog.fileEdit(CUploadDlg::kTargetLoader);
      target->setText("/home/u/fw/typed_app.s");
      loader->setText("typed_loader.s");
      if (how == "exit") {
        dialog.exitButton()->click();
      } else if (how == "escape") {
        QTest::keyClick(&dialog, Qt::Key_Escape);
      } else {
        emit loader->editingFinished();
      }
      QCOMPARE(d.rig.profile.GetText("VelkProg", "Target Name", ""),
               std::string("/home/u/fw/typed_app.s"));
      QCOMPARE(d.rig.profile.GetText("VelkProg", "Target Loader Name", ""),
               std::string("typed_loader.s"));
      if (how != "edited") QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
  }
};

QTEST_MAIN(ShellDialogsTest)
#include "shell_dialogs_test.moc"
