// The desktop program's message log under its own timer: lines reach the file without
// waiting for the auto-save, and a full disk ends logging with one message while the
// title, the menu and the tool bar stop showing a log.
#include "app/log_flush_timer.h"

#include <QAction>
#include <QLineEdit>
#include <QToolBar>
#include <QtTest>
#include <string>
#include <vector>

#include "app/command_ids.h"
#include "app/log_settings_dialog.h"
#include "app/main_frame.h"
#include "app/monitor_app.h"
#include "document/message_log.h"
#include "fake_app_services.h"
#include "fake_clock.h"
#include "fake_profile.h"
#include "protocol/program_state.h"
#include "temp_dir.h"

namespace {

MonitorOptions Options(const std::string& profile) {
  return MonitorOptions::Parse({"corvane", "--profile", profile});
}

// The tool bar's copy of the "Open Log File" button.
QAction* LogButton(CMainFrame& frame) {
  const QString text = frame.action(cmd::kOpenLogFile)->text();
  for (QAction* item : frame.toolBar()->actions()) {
    if (item->text() == text) return item;
  }
  return nullptr;
}

struct Box {
  std::string text;
  int style;
};

// The program started without a data source, its log opened through the settings
// dialog on `logName` (kept for appending when it exists).
struct LoggingApp {
  explicit LoggingApp(const std::string& logName)
      : app(Options(dir.Write("p.ini", "[Data Sources]\nDataSource=0\n"))) {
    app.execDialog = [logName](QDialog& dialog) {
      auto* settings = qobject_cast<CLogSettingsDialog*>(&dialog);
      if (!settings) return static_cast<int>(QDialog::Rejected);
      settings->askExisting = [] { return CLogExistsDialog::kAppend; };
      settings->nameEdit()->setText(QString::fromStdString(logName));
      settings->accept();
      return settings->result();
    };
    app.services().boxHook = [this](const std::string& text, int style) {
      boxes.push_back({text, style});
      return static_cast<int>(kAnswerOk);
    };
  }

  bool Start() {
    if (!app.InitInstance()) return false;
    frame().OnCommand(cmd::kOpenLogFile);
    return app.core().log.IsOpen();
  }

  CMainFrame& frame() { return *app.mainFrame(); }

  TempDir dir;
  CMonitorApp app;
  std::vector<Box> boxes;
};

}  // namespace

class LogFlushTimerTest : public QObject {
  Q_OBJECT

 private slots:
  void aLoggedLineReachesTheFileWithoutAClose() {
    TempDir logs;
    const std::string path = logs.Write("session.gps", "");
    LoggingApp shell(path);
    QVERIFY(shell.Start());
    shell.app.core().log.WriteText("a line from the receiver\n");
    QTRY_VERIFY_WITH_TIMEOUT(
        TempDir::Read(path).find("a line from the receiver\n") != std::string::npos, 30000);
    QVERIFY(shell.app.core().log.IsOpen());
    QVERIFY(shell.boxes.empty());
  }

  void aFullDiskEndsLoggingWithOneMessage() {
    LoggingApp shell("/dev/full");
    QVERIFY(shell.Start());
    CMainFrame& frame = shell.frame();
    QVERIFY(frame.action(cmd::kOpenLogFile)->isChecked());
    QVERIFY(LogButton(frame) && LogButton(frame)->isChecked());
    QVERIFY(frame.windowTitle().contains("-> /dev/full"));
    const size_t before = shell.boxes.size();

    shell.app.core().log.WriteText("a line that cannot be kept\n");
    QTRY_VERIFY_WITH_TIMEOUT(!frame.action(cmd::kOpenLogFile)->isChecked(), 30000);
    QVERIFY(!shell.app.core().log.IsOpen());
    QVERIFY(!LogButton(frame)->isChecked());
    QVERIFY(!frame.windowTitle().contains("->"));
    QCOMPARE(shell.boxes.size(), before + 1);
    QCOMPARE(QString::fromStdString(shell.boxes.back().text),
             QString("Log file /dev/full cannot be written: No space left on device; logging "
                     "has stopped."));

    // Said once; the menu opens a new log as before.
    shell.app.core().log.FlushIfDue();
    QCOMPARE(shell.boxes.size(), before + 1);
    QVERIFY(frame.action(cmd::kOpenLogFile)->isEnabled());
  }

  // A busy event loop: the log opens and its first flush is already due, and fails, at
  // the first tick after the opening. The frame must still hear that logging ended,
  // exactly once.
  void aFailureAtTheFirstTickAfterOpeningEndsLoggingOnce() {
    FakeProfile profile;
    profile.WriteText("Logging", "FileName", "/dev/full");
    FakeClock clock;
    ProgramState state;
    FakeAppServices services;
    MessageLog log(profile, clock, state, &services);
    int endings = 0;
    CLogFlushTimer timer(log, [&endings] { ++endings; });
    timer.Tick();
    QVERIFY(log.Open(false));
    log.WriteText("a line that cannot be kept\n");
    clock.Advance(MessageLog::kFlushAgeMs);
    timer.Tick();
    QVERIFY(!log.IsOpen());
    QCOMPARE(endings, 1);
    timer.Tick();
    QCOMPARE(endings, 1);
    QCOMPARE(services.boxes.size(), size_t{1});
  }
};

QTEST_MAIN(LogFlushTimerTest)
#include "log_flush_timer_test.moc"
