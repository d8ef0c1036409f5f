/*
 * Drives the log file settings dialog and its existing-file question through Qt Test slots. Before
 * each test, init builds a fresh temporary directory, fake profile and fake services, and cleanup
 * releases them in reverse order. Validation text is caught by replacing
 * DialogValidation::showValidationMessage, so a refusal is checked as a string and no message box
 * appears. The Dialog helper sets askExisting to count its calls and answer Reselect, and single
 * tests replace that answer. A refusal is recognised by a result other than Accepted, the message
 * text, focus back on the name field, and no FileName key written to the profile.
 */
#include "app/log_settings_dialog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "app/dialog_validation.h"
#include "document/message_log.h"
#include "fake_app_services.h"
#include "fake_clock.h"
#include "fake_profile.h"
#include "protocol/message_catalogue.h"
#include "protocol/program_state.h"
#include "temp_dir.h"

namespace {

// The ids whose list entries are selected.
QList<int> SelectedIds(const QListWidget* list) {
  // Ids come from each selected row's Qt::UserRole data in row order, so comparing with a QList
  // also checks the order of the list.
  QList<int> ids;
  for (int row = 0; row < list->count(); ++row) {
    if (list->item(row)->isSelected()) ids << list->item(row)->data(Qt::UserRole).toInt();
  }
  return ids;
}

// Sets the selection of every row, so rows whose id is not given are deselected and any stored
// selection is replaced.
void Select(QListWidget* list, const QList<int>& ids) {
  for (int row = 0; row < list->count(); ++row) {
    list->item(row)->setSelected(ids.contains(list->item(row)->data(Qt::UserRole).toInt()));
  }
}

}  // namespace

class LogSettingsDialogTest : public QObject {
  Q_OBJECT

 private:
  // Rebuilt by init and released by cleanup, so no test sees another test's files or profile keys.
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<FakeProfile> profile_;
  std::unique_ptr<FakeAppServices> services_;
  // Every text passed to the validation hook, in order; an empty list means accept was never
  // refused by validation.
  QStringList messages_;
  // Counts askExisting calls, which shows whether the dialog found the chosen file already
  // present.
  int existingAsked_ = 0;

  // The default answer Reselect leaves an existing file as it is and keeps the dialog open, so a
  // test that reaches the question by accident changes nothing on disk.
  std::unique_ptr<CLogSettingsDialog> Dialog(bool developerOptions = false) {
    auto dialog = std::make_unique<CLogSettingsDialog>(*profile_, *services_, developerOptions);
    dialog->askExisting = [this] {
      ++existingAsked_;
      return CLogExistsDialog::kReselect;
    };
    return dialog;
  }

  // The dialog's accept can refuse and leave the result at something other than Accepted; the
  // refusal tests depend on that.
  static bool Ok(CLogSettingsDialog& dialog) {
    dialog.accept();
    return dialog.result() == QDialog::Accepted;
  }

  // Only a saved dialog writes FileName, so its presence in the profile marks a save.
  bool Saved() const { return profile_->Has("Logging", "FileName"); }

 private slots:
  void init() {
    dir_ = std::make_unique<TempDir>();
    profile_ = std::make_unique<FakeProfile>();
    services_ = std::make_unique<FakeAppServices>();
    messages_.clear();
    existingAsked_ = 0;
    // Replaced for every test so that refusals are recorded instead of shown.
    DialogValidation::showValidationMessage = [this](QWidget*, const QString& text) {
      messages_ << text;
    };
  }
  void cleanup() {
    // Undoes the hook first, then releases the fakes in the reverse order of init.
    DialogValidation::RestoreMessageBoxes();
    services_.reset();
    profile_.reset();
    dir_.reset();
  }

  void listsTheLoggableMessagesWithTheStoredSelection() {
    auto dialog = Dialog();
    QCOMPARE(dialog->windowTitle(), QString("Log File Settings"));
    QCOMPARE(dialog->nameEdit()->text(), QString("corvane.gps"));
    QListWidget* list = dialog->messageList();
    QList<int> ids;
    for (int row = 0; row < list->count(); ++row)
      ids << list->item(row)->data(Qt::UserRole).toInt();
    // Twenty-two ids are listed in ascending order, so row 1 holds id 2 and row 21, the last row,
    // holds id 255.
    QCOMPARE(ids, (QList<int>{1,  2,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                              13, 14, 15, 17, 19, 23, 28, 29, 30, 31, 255}));
    // Each entry is the id padded to three digits, two spaces, then the name taken from
    // LogMessageNames by id.
    QCOMPARE(list->item(1)->text(), QString("002  ") + LogMessageNames[2]);
    QCOMPARE(list->item(21)->text(), QString("255  ") + LogMessageNames[255]);
    QCOMPARE(SelectedIds(list), QList<int>{2});
    // With developer options the default selection grows from {2} to {2, 4, 5, 255}.
    QCOMPARE(SelectedIds(Dialog(true)->messageList()), (QList<int>{2, 4, 5, 255}));

    // One character per message id from 0 to 255, where '1' selects: characters 7 and 13 reload as
    // ids 7 and 13.
    std::string stored(256, '0');
    stored[7] = stored[13] = '1';
    profile_->WriteText("Logging", "Messages", stored);
    profile_->WriteText("Logging", "FileName", "trip.gps");
    auto reloaded = Dialog();
    QCOMPARE(reloaded->nameEdit()->text(), QString("trip.gps"));
    QCOMPARE(SelectedIds(reloaded->messageList()), (QList<int>{7, 13}));
  }

  void selectAllAndNone() {
    auto dialog = Dialog();
    dialog->selectAllButton()->click();
    QCOMPARE(SelectedIds(dialog->messageList()).size(), dialog->messageList()->count());
    dialog->selectNoneButton()->click();
    QVERIFY(SelectedIds(dialog->messageList()).isEmpty());
  }

  void browseAsksForASaveNameFromTheCurrentOne() {
    auto dialog = Dialog();
    QList<FileDialogRequest> requests;
    QString answer = dir_->File("chosen.log").c_str();
    // Stands in for the file dialog; it records each request and returns answer, and an empty
    // answer acts as a cancel.
    dialog->chooseFile = [&](const FileDialogRequest& request) {
      requests << request;
      return answer;
    };
    dialog->browseButton()->click();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].title, QString("Specify a Name for the Log File"));
    QCOMPARE(requests[0].filter,
             QString("GPS Files (*.gps)|*.gps|Log Files (*.log)|*.log|All Files (*.*)|*.*||"));
    QCOMPARE(requests[0].startName, QString("corvane.gps"));
    QVERIFY(requests[0].forSaving);
    QCOMPARE(dialog->nameEdit()->text(), answer);

    answer.clear();  // cancelled
    dialog->browseButton()->click();
    // The second request starts from the name the first browse put in the field.
    QCOMPARE(requests[1].startName, QString(dir_->File("chosen.log").c_str()));
    // A cancelled browse leaves the name field unchanged.
    QCOMPARE(dialog->nameEdit()->text(), QString(dir_->File("chosen.log").c_str()));
  }

  void emptyNameIsRefused() {
    auto dialog = Dialog();
    dialog->nameEdit()->clear();
    QVERIFY(!Ok(*dialog));
    QCOMPARE(messages_, QStringList{"A filename is required for output to a Log File."});
    QCOMPARE(dialog->focusWidget(), static_cast<QWidget*>(dialog->nameEdit()));
    QVERIFY(!Saved());
  }

  void newFileIsCreatedAndTheSettingsSaved() {
    auto dialog = Dialog();
    const std::string path = dir_->File("new.gps");
    dialog->nameEdit()->setText(QString::fromStdString(path));
    Select(dialog->messageList(), {4, 19, 255});
    QVERIFY(Ok(*dialog));
    QVERIFY(messages_.isEmpty());
    // The file did not exist, so the dialog never asked about it.
    QCOMPARE(existingAsked_, 0);
    QVERIFY(QFileInfo::exists(QString::fromStdString(path)));
    QCOMPARE(TempDir::Read(path), std::string());
    QCOMPARE(profile_->GetText("Logging", "FileName", ""), path);
    // Saved in the same 256-character form as the loaded string: ids 4, 19 and 255 become '1' at
    // those indexes.
    std::string flags(256, '0');
    flags[4] = flags[19] = flags[255] = '1';
    QCOMPARE(profile_->GetText("Logging", "Messages", ""), flags);
    // Saving sends kSettingsSaved to the services once.
    QCOMPARE(services_->sent, std::vector<int>{kSettingsSaved});
    QCOMPARE(dialog->settings().LogFileName, path);
  }

  void existingFileAnswers_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("content");  // of the file afterwards
    // Overwrite empties the file, Append keeps it, and Reselect keeps it and leaves the dialog
    // open with nothing saved.
    QTest::newRow("overwrite") << int(CLogExistsDialog::kOverwrite) << true << "";
    QTest::newRow("append") << int(CLogExistsDialog::kAppend) << true << "old lines\n";
    QTest::newRow("reselect") << int(CLogExistsDialog::kReselect) << false << "old lines\n";
  }
  void existingFileAnswers() {
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(QString, content);
    const std::string path = dir_->Write("old.gps", "old lines\n");
    auto dialog = Dialog();
    dialog->askExisting = [&] {
      ++existingAsked_;
      return static_cast<CLogExistsDialog::Answer>(answer);
    };
    dialog->nameEdit()->setText(QString::fromStdString(path));
    QCOMPARE(Ok(*dialog), closes);
    QCOMPARE(existingAsked_, 1);
    QVERIFY(messages_.isEmpty());
    QCOMPARE(QString::fromStdString(TempDir::Read(path)), content);
    QCOMPARE(Saved(), closes);
    // Focus goes back to the name field only when the dialog stays open.
    if (!closes) QCOMPARE(dialog->focusWidget(), static_cast<QWidget*>(dialog->nameEdit()));
  }

  void fileThatCannotBeCreatedIsRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("reason");
    // The reason column holds the system error text, which the dialog puts after the path and ":
    // ".
    QTest::newRow("missing folder") << "no/such/folder/x.gps" << int(CLogExistsDialog::kReselect)
                                    << "No such file or directory";
    // A folder exists but cannot be emptied like a file.
    QTest::newRow("overwrite a folder")
        << "sub" << int(CLogExistsDialog::kOverwrite) << "Is a directory";
  }
  void fileThatCannotBeCreatedIsRefused() {
    QFETCH(QString, name);
    QFETCH(int, answer);
    QFETCH(QString, reason);
    // Made for every row; only the "overwrite a folder" row names it, so there the Overwrite
    // answer meets a directory.
    QVERIFY(::mkdir(dir_->File("sub").c_str(), 0700) == 0);
    auto dialog = Dialog();
    dialog->askExisting = [&] { return static_cast<CLogExistsDialog::Answer>(answer); };
    const QString path = QString::fromStdString(dir_->File(name.toStdString()));
    dialog->nameEdit()->setText(path);
    QVERIFY(!Ok(*dialog));
    QCOMPARE(messages_,
             QStringList{"Log File can not be created as specified.  Check if path is correct."
                         "\n\n" +
                         path + ": " + reason});
    QCOMPARE(dialog->focusWidget(), static_cast<QWidget*>(dialog->nameEdit()));
    QVERIFY(!Saved());
    QVERIFY(services_->sent.empty());
  }

  // "Overwrite" takes the file's lock before emptying it: a log another writer holds,
  // or this program's own open log, keeps every line.
  void overwriteLeavesALockedLogWhole_data() {
    // The lock is held either by a separate descriptor or by a MessageLog writing to the same
    // file.
    QTest::addColumn<bool>("ownLog");
    QTest::newRow("another writer") << false;
    QTest::newRow("this program's log") << true;
  }
  void overwriteLeavesALockedLogWhole() {
    QFETCH(bool, ownLog);
    const std::string path = dir_->Write("held.gps", "old lines\n");
    FakeClock clock;
    ProgramState state;
    MessageLog log(*profile_, clock, state, services_.get());
    // Stays -1 for the own-log row, so only a descriptor this test opened is closed later.
    int fd = -1;
    if (ownLog) {
      profile_->WriteText("Logging", "FileName", path);
      QVERIFY(log.Open(false));
      log.WriteText("logged line\n");
      // Moving the fake clock on by kFlushAgeMs makes the flush due, so the logged line is on disk
      // before the file is read into before.
      clock.Advance(MessageLog::kFlushAgeMs);
      QVERIFY(log.FlushIfDue());
    } else {
      fd = ::open(path.c_str(), O_WRONLY);
      // LOCK_NB makes the lock attempt fail instead of block, so a lock that cannot be taken fails
      // the test rather than hanging it.
      QVERIFY(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0);
    }
    const std::string before = TempDir::Read(path);
    auto dialog = Dialog();
    dialog->askExisting = [] { return CLogExistsDialog::kOverwrite; };
    dialog->nameEdit()->setText(QString::fromStdString(path));
    QVERIFY(!Ok(*dialog));
    QCOMPARE(TempDir::Read(path), before);
    // rfind with position 0 can only match at the start, so this checks that the file still begins
    // with its old lines.
    QVERIFY(before.rfind("old lines\n", 0) == 0);
    QCOMPARE(messages_.size(), 1);
    QVERIFY2(
        messages_[0].endsWith(QString::fromStdString(path) + ": it is in use by another writer"),
        qPrintable(messages_[0]));
    QVERIFY(services_->sent.empty());  // nothing saved
    // Closing the descriptor drops its flock, and Close releases the log, so the same dialog's
    // next OK finds the file free.
    if (fd >= 0) ::close(fd);
    log.Close();

    // Once released, the same answer empties it.
    QVERIFY(Ok(*dialog));
    QCOMPARE(TempDir::Read(path), std::string());
  }

  void runClosesTheOpenLogFirst() {
    FakeClock clock;
    ProgramState state;
    MessageLog log(*profile_, clock, state, services_.get());
    QVERIFY(log.OpenPath(dir_->File("running.gps"), true));
    bool openWhileShown = true;
    const bool accepted =
        CLogSettingsDialog::Run(log, *profile_, *services_, false, nullptr, [&](QDialog& dialog) {
          openWhileShown = log.IsOpen();
          auto& settings = static_cast<CLogSettingsDialog&>(dialog);
          settings.nameEdit()->setText(QString::fromStdString(dir_->File("next.gps")));
          settings.accept();
          return settings.result();
        });
    QVERIFY(!openWhileShown);
    QVERIFY(accepted);
    // Open(false) opens the name the dialog saved in the profile.
    QVERIFY(log.Open(false));  // the file the dialog prepared
    QCOMPARE(log.FileName(), dir_->File("next.gps"));
    log.Close();

    // A rejected dialog makes Run return false.
    QVERIFY(!CLogSettingsDialog::Run(log, *profile_, *services_, false, nullptr,
                                     [](QDialog&) { return int(QDialog::Rejected); }));
  }

  void existingFileDialogButtons_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    // The button index picks the push button in the order Overwrite, Append, Reselect; only
    // Reselect rejects the dialog.
    QTest::newRow("overwrite") << 0 << int(CLogExistsDialog::kOverwrite) << int(QDialog::Accepted);
    QTest::newRow("append") << 1 << int(CLogExistsDialog::kAppend) << int(QDialog::Accepted);
    QTest::newRow("reselect") << 2 << int(CLogExistsDialog::kReselect) << int(QDialog::Rejected);
  }
  void existingFileDialogButtons() {
    QFETCH(int, button);
    QFETCH(int, answer);
    QFETCH(int, result);
    CLogExistsDialog dialog;
    // Checked first because first() needs a non-empty list.
    QVERIFY(!dialog.findChildren<QLabel*>().isEmpty());
    QCOMPARE(dialog.findChildren<QLabel*>().first()->text(),
             QString("This file currently exists.  Do you wish to overwrite it, append to it or "
                     "select another file?"));
    QPushButton* buttons[] = {dialog.overwriteButton(), dialog.appendButton(),
                              dialog.reselectButton()};
    QCOMPARE(buttons[0]->text(), QString("&Overwrite"));
    QCOMPARE(buttons[1]->text(), QString("&Append"));
    QCOMPARE(buttons[2]->text(), QString("&Reselect"));
    buttons[button]->click();
    QCOMPARE(int(dialog.answer()), answer);
    QCOMPARE(dialog.result(), result);
  }
};

// The moc include supplies the meta-object code for the Q_OBJECT class declared in this file.
QTEST_MAIN(LogSettingsDialogTest)
#include "log_settings_dialog_test.moc"
