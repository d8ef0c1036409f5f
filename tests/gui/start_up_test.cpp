/*
 * Checks the monitor application's start-up. Command-line switches and options must parse into
 * MonitorOptions. InitInstance must ask for the data source through a dialog runner that can be
 * replaced. Unattended and screenshot runs must produce an image. The dialog tests replace
 * app.execDialog, so no modal loop ever runs. The last test starts the built program as a separate
 * process and is skipped when that binary is missing.
 */
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QtTest>
#include <fstream>
#include <sstream>

#include "app/data_source_dialog.h"
#include "app/monitor_app.h"
#include "app/view_frame.h"
#include "shell_rig.h"

namespace {

// Parse takes a whole command line, so a program name is put first. For example, {"-t"} becomes
// {program, "-t"}, and each case lists only its own arguments.
MonitorOptions Options(const std::vector<std::string>& args) {
  std::vector<std::string> line = {"corvane"};
  line.insert(line.end(), args.begin(), args.end());
  return MonitorOptions::Parse(line);
}

// Reads the whole file into a string. A file that cannot be opened gives an empty string, so the
// comparison that follows fails visibly.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

class StartUpTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before any slot, so the views are registered before an application in this test
  // tries to open them.
  void initTestCase() { RegisterRecordingViews(); }

  // Each row gives the arguments and the five flags Parse must set. The cases cover an upper-case
  // slash switch, a longer word beginning with -d that still counts as -d, and an option value
  // that must not be read as switches.
  void switches_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("developer");
    QTest::addColumn<bool>("trace");
    QTest::addColumn<bool>("user1");
    QTest::addColumn<bool>("nmea");
    QTest::addColumn<bool>("hfg");
    QTest::newRow("none") << QStringList{} << false << false << false << false << false;
    QTest::newRow("upper-case /T") << QStringList{"/T"} << false << true << false << false << false;
    QTest::newRow("-dgps is -d") << QStringList{"-dgps"} << true << false << false << false
                                 << false;
    QTest::newRow("all") << QStringList{"-user1", "/nmea", "-hfg"} << false << false << true << true
                         << true;
    QTest::newRow("/edc") << QStringList{"/EDC"} << false << false << false << false << true;
    // Values of our own options switch nothing: "/tmp/d.ini" holds "/t" and "/d".
    QTest::newRow("profile path") << QStringList{"--profile", "/tmp/d.ini"} << false << false
                                  << false << false << false;
  }
  // Converts the row's QStringList to std::string arguments, parses them and compares each flag
  // with its expected column.
  void switches() {
    QFETCH(QStringList, args);
    std::vector<std::string> list;
    for (const QString& a : args) list.push_back(a.toStdString());
    MonitorOptions options = Options(list);
    QFETCH(bool, developer);
    QFETCH(bool, trace);
    QFETCH(bool, user1);
    QFETCH(bool, nmea);
    QFETCH(bool, hfg);
    QCOMPARE(options.developerOptions, developer);
    QCOMPARE(options.traceEnabled, trace);
    QCOMPARE(options.user1, user1);
    QCOMPARE(options.nmea, nmea);
    QCOMPARE(options.hfg, hfg);
  }

  // View names and numbers both map to view indexes, so "map,4,dgps" gives 2, 4, 7. A non-numeric
  // --after, or a --profile with no value, must leave a non-empty error text.
  void screenshotOptions() {
    MonitorOptions options =
        Options({"--screenshot", "a.png", "--after", "2.5", "--view", "map,4,dgps"});
    QVERIFY(options.Screenshot());
    QCOMPARE(options.screenshotAfter, 2.5);
    QCOMPARE(ParseViewList(options.screenshotViews), (std::vector<int>{2, 4, 7}));
    QCOMPARE(ParseViewList("statistics,history,si,st,9"), (std::vector<int>{8, 9, 0, 8, 9}));
    QVERIFY(!Options({"--after", "soon"}).error.empty());
    QVERIFY(!Options({"--profile"}).error.empty());
    QVERIFY(!Options({}).open);
    // --open is a separate mode: it keeps a view list, yet Screenshot() stays false and no
    // developer options are set.
    const MonitorOptions open = Options({"--open", "--view", "signal"});
    QVERIFY(open.open);
    QVERIFY(!open.Screenshot());
    QVERIFY(!open.developerOptions);
    QCOMPARE(ParseViewList(open.screenshotViews), (std::vector<int>{0}));
  }

  // Runs InitInstance with tracing on (-t) inside a temporary working directory. The dialog runner
  // records whether Cancel is enabled each time the data source dialog appears, and answers with
  // the current value of answer.
  void startUpAsksForTheDataSource() {
    TempDir dir;
    const QString before = QDir::currentPath();
    // Changed so the trace log is written inside the temporary directory. It is set back only
    // after the application has been destroyed.
    QDir::setCurrent(QString::fromStdString(dir.path()));
    const std::string profile =
        dir.Write("p.ini", "[Data Sources]\nDataSource=0\n[Main]\nOpenViews=1\n");
    {
      // Scoped so the application is gone before the trace log is read below.
      CMonitorApp app(Options({"-t", "--profile", profile}));
      std::vector<bool> cancelEnabled;
      int answer = QDialog::Rejected;
      app.execDialog = [&](QDialog& dialog) {
        auto* setup = qobject_cast<CDataSourceDialog*>(&dialog);
        // Any dialog other than the data source dialog is rejected without being shown.
        if (!setup) return static_cast<int>(QDialog::Rejected);
        cancelEnabled.push_back(setup->cancelButton()->isEnabled());
        if (answer == QDialog::Accepted) setup->accept();
        // Reports Accepted only when the dialog itself has been accepted; otherwise it reports
        // Rejected, as a cancelled dialog would.
        return setup->result() == QDialog::Accepted ? answer : static_cast<int>(QDialog::Rejected);
      };
      QVERIFY(app.InitInstance());
      CMainFrame* frame = app.mainFrame();
      // At start-up the dialog is shown once with Cancel disabled. It was rejected here, yet the
      // frame still opens, without a document.
      QCOMPARE(cancelEnabled, std::vector<bool>{false});
      QVERIFY(frame->isVisible());
      QCOMPARE(frame->windowTitle(), QString("Corvane Demo 3.30a on random data"));
      // Cancelled: no document, no views.
      QVERIFY(!frame->document());
      QVERIFY(!frame->viewFrame(0));

      answer = QDialog::Accepted;
      // The command with id 57601 shows the data source dialog again. This time Cancel is enabled,
      // and accepting creates a document that shows only view 0, as the profile's OpenViews=1
      // asks.
      frame->OnCommand(57601);
      QCOMPARE(cancelEnabled, (std::vector<bool>{false, true}));
      QVERIFY(frame->document());
      QVERIFY(frame->viewFrame(0) && !frame->viewFrame(0)->isHidden());
      for (int index = 1; index < kViewCount; ++index) QVERIFY(!frame->viewFrame(index));
    }
    QDir::setCurrent(before);
    // The log must begin with the trace header and the InitInstance entry and exit lines. The
    // substring ends at the newline after "Exiting", so any later lines are ignored.
    const std::string trace = ReadFile(dir.File("rodozavu.log"));
    QCOMPARE(trace.substr(0, trace.find("\n", trace.find("Exiting")) + 1),
             std::string("[Initializing Trace File]\nEntering InitInstance\n"
                         "Exiting InitInstance\n"));
  }

  // A rejected start-up leaves no document, yet opening a view by its command still creates one.
  void cancelledStartUpThenAViewCreatesTheDocument() {
    TempDir dir;
    const std::string profile = dir.Write("p.ini", "[Data Sources]\nDataSource=0\n");
    CMonitorApp app(Options({"--profile", profile}));
    app.execDialog = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
    QVERIFY(app.InitInstance());
    QVERIFY(!app.mainFrame()->document());
    app.mainFrame()->OnCommand(32773);  // Map
    QVERIFY(app.mainFrame()->document());
    QVERIFY(app.mainFrame()->viewFrame(kMapView));
  }

  // StartUnattended opens the data source and the given views without showing any dialog. The
  // saved image must be exactly the size of the main frame.
  void unattendedRunSavesAnImage() {
    TempDir dir;
    const std::string profile = dir.Write("p.ini", "[Data Sources]\nDataSource=0\n");
    CMonitorApp app(Options({"--profile", profile}));
    QVERIFY(app.StartUnattended({kSignalView, kMapView}));
    QVERIFY(app.mainFrame()->dataSourceOpen());
    QVERIFY(app.mainFrame()->viewFrame(kMapView));
    const QString png = QString::fromStdString(dir.File("shot.png"));
    QVERIFY(app.SaveScreenshot(png));
    QImage image(png);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), app.mainFrame()->size());
  }

  // Runs the built program as a child process with every display variable removed. It must then
  // choose a platform by itself and still write the screenshot given by --screenshot.
  void programWritesAScreenshot() {
    const QString program = QStringLiteral(CORVANE_BIN_DIR "/corvane");
    if (!QFile::exists(program)) QSKIP("the corvane program is not built");
    TempDir dir;
    const std::string profile = dir.Write("p.ini", "[Data Sources]\nDataSource=0\n");
    const QString png = QString::fromStdString(dir.File("program.png"));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");  // the program picks offscreen by itself
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QString::fromStdString(dir.path()));
    process.start(program, {"--profile", QString::fromStdString(profile), "--screenshot", png,
                            "--after", "0", "--view", "signal,development"});
    // The 60 s limit covers start-up, the zero delay and writing the image.
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(!QImage(png).isNull());

    // Without a display and without --screenshot it refuses clearly.
    process.start(program, {"--profile", QString::fromStdString(profile)});
    // With the same environment but no --screenshot, the program must exit non-zero and print a
    // message on standard error that mentions the display.
    QVERIFY(process.waitForFinished(60000));
    QVERIFY(process.exitCode() != 0);
    QVERIFY(process.readAllStandardError().contains("display"));
  }
};

QTEST_MAIN(StartUpTest)
#include "start_up_test.moc"
