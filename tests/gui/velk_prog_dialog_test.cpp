/*
 * Tests the VelkProg upload dialog through its controls: the defaults it reads from a profile,
 * which options enable which file fields, file choosers that write back to the profile, and whole
 * uploads over a pseudo terminal. Each test gets a new Rig holding the S-record files, the port, a
 * clock, a receiver answering from a script on the terminal's far end, and the dialog. During an
 * upload the worker stops in PauseGate at every pause of its clock until the test thread has
 * called Publish and recorded a Shown snapshot; only then is the worker released, so each snapshot
 * matches one pause. Rig's destructor opens the gate before destroying the dialog, so a paused
 * worker can finish.
 */
#include "app/velk_prog_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fake_app_services.h"
#include "fake_profile.h"
#include "srecord_writer.h"
#include "temp_dir.h"
#include "upload/upload_test_rig.h"

namespace {

// Text of the message box that a completed upload ends with.
const char kFinished[] = "Finished uploading target software";

// Holds the worker at every pause of its fake clock until the test, on the dialog's
// thread, has published what it sees.
class PauseGate {
 public:
  // Runs on the worker thread: it marks arrival, wakes AwaitArrival, then blocks until Release or
  // Open. released_ is reset on the way out so the next pause blocks again; once Open has been
  // called, every Arrive returns at once.
  void Arrive() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (open_) return;
    arrived_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_ || open_; });
    released_ = false;
  }
  // Runs on the test thread and returns false when the limit passes, so Upload can keep calling
  // Publish while the worker runs. arrived_ stays true until Release, so calling it again returns
  // true without waiting.
  bool AwaitArrival(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return arrived_; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Clearing arrived_ before waking the worker makes the next AwaitArrival wait for a new pause
    // instead of seeing this one again.
    arrived_ = false;
    released_ = true;
    changed_.notify_all();
  }
  // Releases the current pause and every later one for good; used on teardown.
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool arrived_ = false;
  bool released_ = false;
  bool open_ = false;
};

// What the dialog showed at one pause of the worker.
struct Shown {
  QString status;
  QString progress;
  QString startText;
  bool exitEnabled;
  bool portEnabled;
};

// Members are built in declaration order, and receiver, waiter and transfer take earlier members
// (pty, clock, port, receiver, waiter), so they must stay below what they use.
struct Rig {
  TempDir dir;
  PseudoTerminal pty;
  FakeClock clock;
  WatchedPort port;
  ScriptedReceiver receiver{pty};
  FakeTimeWaiter waiter{clock, port, &receiver};
  PauseGate gate;
  FlashTransfer transfer{port, clock, &waiter};
  FakeProfile profile;
  FakeAppServices services;
  // Returned by the callback the dialog is given; refusedWhileADataSourceIsOpen sets it so that
  // Start is refused.
  bool sourceOpen = false;
  std::unique_ptr<CUploadDlg> dialog;
  // The S-record lines written to the two files, kept to compare with the records the receiver
  // collects.
  std::vector<std::string> loaderLines, targetLines;

  Rig() {
    // Holds every purge of the port until the receiver has consumed all bytes written to it so
    // far.
    port.beforePurge = [this] { receiver.WaitConsumed(port.written); };
    // Each pause of the waiter stops the worker in the gate.
    waiter.onPause = [this] { gate.Arrive(); };
    // Two S-record images are built in memory, written to files, and their paths stored under the
    // profile keys the dialog reads, so it opens with them.
    loaderLines = srecord_writer::ImageRecords('1', 0x8000, srecord_writer::Pattern(64, 7), 32);
    targetLines =
        srecord_writer::ImageRecords('3', 0x20000, srecord_writer::Pattern(120, 9), 24, '7');
    profile.WriteText("VelkProg", "Target Loader Name",
                      dir.Write("loader.s", srecord_writer::Join(loaderLines)));
    profile.WriteText("VelkProg", "Target Name",
                      dir.Write("target.s3", srecord_writer::Join(targetLines)));
    // The lambda reads sourceOpen each time it is called, so changing it after construction still
    // takes effect.
    dialog =
        std::make_unique<CUploadDlg>(transfer, profile, services, [this] { return sourceOpen; });
  }
  ~Rig() {
    // The gate opens first so that a worker paused in Arrive can finish while the dialog is
    // destroyed; the receiver is stopped last.
    gate.Open();
    dialog.reset();
    receiver.Stop();
  }

  // Texts of every message box the services were asked to show, in order.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& box : services.boxes) texts.push_back(box.text);
    return texts;
  }

  // Presses "Start Upload" and publishes at every pause of the worker until the dialog
  // is idle again. `atPause` may act on the dialog while the worker waits.
  std::vector<Shown> Upload(ScriptedReceiver::Script script,
                            const std::function<void(const Shown&)>& atPause = {}) {
    // Selects the pseudo terminal's port so the transfer talks to the receiver.
    dialog->portList()->setCurrentText(QString::fromStdString(pty.PortPath()));
    receiver.Start(std::move(script));
    dialog->startButton()->click();
    std::vector<Shown> shown;
    // A 30 s limit keeps a hung upload from hanging the test; otherwise the loop ends once
    // Uploading turns false.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (dialog->Uploading() && std::chrono::steady_clock::now() < giveUp) {
      // Publish runs on every pass, paused or not, so the dialog's lines keep up while the worker
      // runs freely. A snapshot is taken only at a pause, while the worker is held, so it shows
      // what that pause published.
      const bool paused = gate.AwaitArrival(std::chrono::milliseconds(20));
      dialog->Publish();
      if (!paused) continue;
      shown.push_back({dialog->statusLine()->text(), dialog->progressLine()->text(),
                       dialog->startButton()->text(), dialog->exitButton()->isEnabled(),
                       dialog->portList()->isEnabled()});
      if (atPause) atPause(shown.back());
      // Release comes after atPause, so whatever atPause does, such as clicking Stop, happens
      // while the worker is still held.
      gate.Release();
    }
    receiver.Stop();
    return shown;
  }

  // Idle means no upload, the Start text restored, the exit, port and target file controls
  // enabled, and both lines empty.
  void ExpectIdle() const {
    QVERIFY(!dialog->Uploading());
    QCOMPARE(dialog->startButton()->text(), QString("Start Upload"));
    QVERIFY(dialog->exitButton()->isEnabled());
    QVERIFY(dialog->portList()->isEnabled());
    QVERIFY(dialog->fileButton(CUploadDlg::kTarget)->isEnabled());
    QCOMPARE(dialog->statusLine()->text(), QString());
    QCOMPARE(dialog->progressLine()->text(), QString());
  }
};

// True when one snapshot had both this status and this progress.
bool Contains(const std::vector<Shown>& shown, const QString& status, const QString& progress) {
  for (const Shown& s : shown) {
    if (s.status == status && s.progress == progress) return true;
  }
  return false;
}

}  // namespace

class VelkProgDialogTest : public QObject {
  Q_OBJECT

 private:
  // A new Rig is made in init; cleanup resets it, and its destructor opens the gate.
  std::unique_ptr<Rig> rig_;

 private slots:
  void init() {
    rig_ = std::make_unique<Rig>();
    // Open returns an error text that is empty on success; a failure here ends the test before any
    // upload.
    QCOMPARE(QString::fromStdString(rig_->pty.Open()), QString());
  }
  void cleanup() { rig_.reset(); }

  // Boot loader and boot names fall back to fwldr_a.s and fwcore_a.s because Rig stores only the
  // target loader and target names. The publish timer already runs at 500 ms.
  void opensWithTheStoredNamesAndTheDefaults() {
    CUploadDlg& d = *rig_->dialog;
    QCOMPARE(d.windowTitle(), QString("VelkProg"));
    QCOMPARE(d.portList()->currentText(), QString("COM1"));
    QCOMPARE(d.baudList()->currentText(), QString("19200"));
    QCOMPARE(d.baudList()->count(), 7);
    QVERIFY(d.validTargetBox()->isChecked());
    QVERIFY(!d.updateBootBox()->isChecked());
    QVERIFY(!d.secondGenerationBox()->isChecked());
    QVERIFY(!d.targetOnlyBox()->isChecked());
    QCOMPARE(d.fileEdit(CUploadDlg::kBootLoader)->text(), QString("fwldr_a.s"));
    QCOMPARE(d.fileEdit(CUploadDlg::kBoot)->text(), QString("fwcore_a.s"));
    QCOMPARE(d.fileEdit(CUploadDlg::kTargetLoader)->text(),
             QString::fromStdString(rig_->dir.File("loader.s")));
    QCOMPARE(d.statusLine()->text(), QString("Ready to upload software"));
    QCOMPARE(d.progressLine()->text(), QString());
    QCOMPARE(d.startButton()->text(), QString("Start Upload"));
    QVERIFY(d.publishTimer()->isActive());
    QCOMPARE(d.publishTimer()->interval(), 500);
  }

  // The first three columns are inputs and the rest expected enabling. Second generation disables
  // the first-generation options and enables target only; adding target only also disables the
  // target loader, while target only alone changes nothing from the defaults.
  void enablingFollowsTheOptions_data() {
    QTest::addColumn<bool>("second");
    QTest::addColumn<bool>("targetOnly");
    QTest::addColumn<bool>("boot");
    QTest::addColumn<bool>("bootFiles");
    QTest::addColumn<bool>("firstGenerationOptions");
    QTest::addColumn<bool>("targetOnlyEnabled");
    QTest::addColumn<bool>("targetLoader");
    QTest::newRow("defaults") << false << false << false << false << true << false << true;
    QTest::newRow("boot") << false << false << true << true << true << false << true;
    QTest::newRow("second") << true << false << false << false << false << true << true;
    QTest::newRow("second, target only")
        << true << true << false << false << false << true << false;
    QTest::newRow("target only alone") << false << true << false << false << true << false << true;
  }
  void enablingFollowsTheOptions() {
    QFETCH(bool, second);
    QFETCH(bool, targetOnly);
    QFETCH(bool, boot);
    QFETCH(bool, bootFiles);
    QFETCH(bool, firstGenerationOptions);
    QFETCH(bool, targetOnlyEnabled);
    QFETCH(bool, targetLoader);
    CUploadDlg& d = *rig_->dialog;
    d.updateBootBox()->setChecked(boot);
    d.secondGenerationBox()->setChecked(second);
    d.targetOnlyBox()->setChecked(targetOnly);
    // The boxes were set with setChecked rather than clicks, and UpdateEnabling is then called to
    // apply them.
    d.UpdateEnabling();
    QCOMPARE(d.fileButton(CUploadDlg::kBootLoader)->isEnabled(), bootFiles);
    QCOMPARE(d.fileEdit(CUploadDlg::kBoot)->isEnabled(), bootFiles);
    QCOMPARE(d.validTargetBox()->isEnabled(), firstGenerationOptions);
    QCOMPARE(d.updateBootBox()->isEnabled(), firstGenerationOptions);
    QCOMPARE(d.baudList()->isEnabled(), firstGenerationOptions);
    QCOMPARE(d.targetOnlyBox()->isEnabled(), targetOnlyEnabled);
    QCOMPARE(d.fileButton(CUploadDlg::kTargetLoader)->isEnabled(), targetLoader);
    QCOMPARE(d.fileEdit(CUploadDlg::kTargetLoader)->isEnabled(), targetLoader);
    QVERIFY(d.fileButton(CUploadDlg::kTarget)->isEnabled());
  }

  // Checking Update Boot first asks a question: No leaves it unchecked with the boot button
  // disabled, and Yes checks it and enables the boot files.
  void updatingTheBootAsksFirst() {
    CUploadDlg& d = *rig_->dialog;
    rig_->services.nextAnswer = kAnswerNo;
    d.updateBootBox()->click();
    QCOMPARE(rig_->Boxes(), std::vector<std::string>{"Are you sure want to do this?"});
    QVERIFY(!d.updateBootBox()->isChecked());
    QVERIFY(!d.fileButton(CUploadDlg::kBoot)->isEnabled());

    rig_->services.nextAnswer = kAnswerYes;
    d.updateBootBox()->click();
    QVERIFY(d.updateBootBox()->isChecked());
    QVERIFY(d.fileButton(CUploadDlg::kBoot)->isEnabled());
    QVERIFY(d.fileEdit(CUploadDlg::kBootLoader)->isEnabled());

    d.updateBootBox()->click();  // unchecking needs no answer
    // Still only the two boxes from the two checks.
    QCOMPARE(rig_->services.boxes.size(), size_t(2));
    QVERIFY(!d.fileButton(CUploadDlg::kBoot)->isEnabled());
  }

  void fileButtonsStoreTheNamesInTheSettings() {
    CUploadDlg& d = *rig_->dialog;
    QList<FileDialogRequest> requests;
    QString answer = "/firmware/new_boot.s";
    // The lambda stands in for the file dialog: it records each request and returns answer, where
    // an empty answer means cancelled.
    d.chooseFile = [&](const FileDialogRequest& request) {
      requests << request;
      return answer;
    };
    rig_->services.nextAnswer = kAnswerYes;
    d.updateBootBox()->click();
    d.fileButton(CUploadDlg::kBoot)->click();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].title, QString("Specify a Boot File"));
    QCOMPARE(requests[0].filter, QString(CUploadDlg::kSRecordFilter));
    QCOMPARE(requests[0].startName, QString("fwcore_a.s"));
    QVERIFY(requests[0].fileMustExist);
    QVERIFY(!requests[0].forSaving);
    QCOMPARE(d.fileEdit(CUploadDlg::kBoot)->text(), answer);
    QCOMPARE(rig_->profile.GetText("VelkProg", "Boot Name", ""), answer.toStdString());
    // Boot Loader Name reads back fwldr_a.s, although Rig stored only the two target names.
    QCOMPARE(rig_->profile.GetText("VelkProg", "Boot Loader Name", ""), std::string("fwldr_a.s"));
    QCOMPARE(rig_->profile.GetText("VelkProg", "Target Name", ""), rig_->dir.File("target.s3"));

    // In second generation the target loader chooser asks for a binary file, with its own filter.
    d.secondGenerationBox()->click();
    answer = "/firmware/loader.bin";
    d.fileButton(CUploadDlg::kTargetLoader)->click();
    QCOMPARE(requests[1].title, QString("Specify a Target Loader File"));
    QCOMPARE(requests[1].filter, QString("Binary Files (*.bin)|*.bin|All Files (*.*)|*.*||"));
    QCOMPARE(rig_->profile.GetText("VelkProg", "Target Loader Name", ""),
             std::string("/firmware/loader.bin"));

    answer.clear();  // cancelled
    // With a cancelled choice the target edit keeps the path Rig stored.
    d.fileButton(CUploadDlg::kTarget)->click();
    QCOMPARE(requests[2].title, QString("Specify a Target File"));
    QCOMPARE(d.fileEdit(CUploadDlg::kTarget)->text(),
             QString::fromStdString(rig_->dir.File("target.s3")));
  }

  void completeUploadShowsItsStepsAndEndsIdle() {
    // An empty script leaves the receiver on its default answers; the upload ends with the
    // finished box, which has an OK button and an information icon.
    const std::vector<Shown> shown = rig_->Upload({});
    QCOMPARE(rig_->Boxes(), std::vector<std::string>{kFinished});
    QCOMPARE(rig_->services.boxes[0].style, kBoxOk | kBoxIconInformation);
    QVERIFY(!shown.empty());
    for (const Shown& s : shown) {
      QCOMPARE(s.startText, QString("Stop Upload"));
      QVERIFY(!s.exitEnabled);
      QVERIFY(!s.portEnabled);
    }
    // The snapshots include the flash frame step, its acknowledgement and the loader reaching
    // 100%.
    QVERIFY(Contains(shown, "Transmitting Flash Update..", ""));
    QVERIFY(Contains(shown, "Flash Update acknowledged", ""));
    QVERIFY(Contains(shown, "Finished transmitting target loader s-records", "100%"));
    rig_->ExpectIdle();
    QCOMPARE(rig_->receiver.flashFrame, std::string(FlashTransfer::kFlashUpdateFrame.begin(),
                                                    FlashTransfer::kFlashUpdateFrame.end()));
    // Loader records come before target records, each kept in file order.
    std::vector<std::string> expected = rig_->loaderLines;
    expected.insert(expected.end(), rig_->targetLines.begin(), rig_->targetLines.end());
    QCOMPARE(rig_->receiver.records, expected);
    // The port opens at the selected 19200 and later changes to 38400.
    QCOMPARE(rig_->port.bauds, (std::vector<int>{19200, 38400}));
    QVERIFY(!rig_->port.IsOpen());
  }

  void rejectedRecordShowsBothMessagesInOrder() {
    CUploadDlg& d = *rig_->dialog;
    // In second generation with target only, no flash frame is scripted; the receiver answers S5
    // to every record except index 2, which gets SE.
    d.secondGenerationBox()->click();
    d.targetOnlyBox()->click();
    ScriptedReceiver::Script script;
    script.flashFrame = false;
    script.answer = [](size_t index, const std::string&) {
      return index == 2 ? std::string("SE\r\n") : std::string("S5\r\n");
    };
    rig_->Upload(script);
    QCOMPARE(rig_->Boxes(),
             (std::vector<std::string>{"Error.. Bad S-record transfer.. Try Upload again.",
                                       "Error.. Incorrect upload of target file"}));
    QCOMPARE(rig_->services.boxes[1].style, kBoxOk | kBoxIconExclamation);
    // Only three records are sent, so the upload stops at the rejected one and shows both boxes in
    // order.
    QCOMPARE(rig_->receiver.records.size(), size_t(3));
    rig_->ExpectIdle();
    // The options come back as the rules allow them.
    QVERIFY(!d.fileButton(CUploadDlg::kTargetLoader)->isEnabled());
    QVERIFY(d.targetOnlyBox()->isEnabled());
    QVERIFY(!d.validTargetBox()->isEnabled());
  }

  void stopEndsTheUploadWithoutAMessage() {
    int asked = 0;
    rig_->services.nextAnswer = kAnswerOk;
    // At the first acknowledged pause the test clicks Start, now Stop Upload, twice. The abort
    // question, answered OK, is asked once; no records are sent and no finish box appears.
    rig_->Upload({}, [&](const Shown& s) {
      if (s.status != "Flash Update acknowledged" || asked > 0) return;
      ++asked;
      rig_->dialog->startButton()->click();
      rig_->dialog->startButton()->click();  // a stop is already on its way
    });
    QCOMPARE(asked, 1);
    QCOMPARE(rig_->Boxes(), std::vector<std::string>{"Do you want to abort uploading?"});
    QVERIFY(rig_->receiver.records.empty());
    rig_->ExpectIdle();
  }

  void cannotExitWhileUploading() {
    bool triedToExit = false;
    // reject during the upload shows Cannot exit and leaves the timer running. After the upload
    // finishes, reject closes the dialog and stops the timer.
    rig_->Upload({}, [&](const Shown&) {
      if (triedToExit) return;
      triedToExit = true;
      rig_->dialog->reject();
      QVERIFY(rig_->dialog->publishTimer()->isActive());
    });
    QVERIFY(triedToExit);
    QCOMPARE(rig_->Boxes(), (std::vector<std::string>{"Cannot exit.. Still uploading", kFinished}));
    QCOMPARE(rig_->dialog->result(), 0);
    rig_->dialog->reject();
    QCOMPARE(rig_->dialog->result(), int(QDialog::Rejected));
    QVERIFY(!rig_->dialog->publishTimer()->isActive());
  }

  void refusedWhileADataSourceIsOpen() {
    // The open source is checked before the port is touched: no baud is ever set and the dialog
    // stays idle.
    rig_->sourceOpen = true;
    rig_->dialog->portList()->setCurrentText(QString::fromStdString(rig_->pty.PortPath()));
    rig_->dialog->startButton()->click();
    QCOMPARE(rig_->Boxes(),
             std::vector<std::string>{"Remove connection before launching VelkProg."});
    QVERIFY(!rig_->dialog->Uploading());
    QVERIFY(rig_->port.bauds.empty());
    QCOMPARE(rig_->dialog->startButton()->text(), QString("Start Upload"));
    QVERIFY(rig_->dialog->exitButton()->isEnabled());
  }

  void missingFileEndsThePreparation() {
    CUploadDlg& d = *rig_->dialog;
    // A missing target file ends the preparation before any baud is set, and the default options
    // are enabled again afterwards.
    d.fileEdit(CUploadDlg::kTarget)->setText(QString::fromStdString(rig_->dir.File("gone.s3")));
    d.portList()->setCurrentText(QString::fromStdString(rig_->pty.PortPath()));
    d.startButton()->click();
    QCOMPARE(rig_->Boxes(), std::vector<std::string>{"Error.. Cannot open target file"});
    QVERIFY(rig_->port.bauds.empty());
    rig_->ExpectIdle();
    QVERIFY(d.validTargetBox()->isEnabled());
    QVERIFY(!d.targetOnlyBox()->isEnabled());
  }
};

QTEST_MAIN(VelkProgDialogTest)
#include "velk_prog_dialog_test.moc"
