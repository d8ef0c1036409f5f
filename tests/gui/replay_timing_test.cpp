// The desktop program's timed replay: it runs the stored file replay with the views
// asked for, prints how long the replay took and exits by itself.
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <string>
#include <vector>

#include "app/monitor_options.h"
#include "protocol/synthetic_capture.h"
#include "temp_dir.h"

class ReplayTimingTest : public QObject {
  Q_OBJECT

 private slots:
  void optionIsParsedAndRunsUnattended() {
    // The first element stands for the program name, as in argv. `--time-replay` alone marks the
    // run as unattended while leaving screenshot mode off.
    MonitorOptions timed = MonitorOptions::Parse({"corvane", "--time-replay", "--view", "0,7"});
    QVERIFY(timed.timeReplay);
    QVERIFY(timed.Unattended());
    QVERIFY(!timed.Screenshot());
    QVERIFY(timed.error.empty());
    QVERIFY(!MonitorOptions::Parse({"corvane"}).Unattended());
  }

  void programReplaysAFileToItsEnd() {
    // The binary's path is fixed at build time through `CORVANE_BIN_DIR`, and the test is skipped
    // when the program was not built.
    const QString program = QStringLiteral(CORVANE_BIN_DIR "/corvane");
    if (!QFile::exists(program)) QSKIP("the corvane program is not built");
    TempDir dir;
    const std::vector<uint8_t> bytes = MakeMixedCapture(20000, 3);
    const std::string capture = dir.Write("c.bin", std::string(bytes.begin(), bytes.end()));
    const std::string profile = dir.Write(
        "p.ini",
        "[Data Sources]\nDataSource=1\nMeasSource=0\nMeasBFileType=Binary\nMeasBFileName=" +
            capture + "\n[File Data]\nReplay Speed=0\n");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program create its windows with no display attached.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QString::fromStdString(dir.path()));
    process.start(program, {"--profile", QString::fromStdString(profile), "--time-replay", "--view",
                            "0,1,2,3,4,5,6,7"});
    // Allows up to 240000 ms, four minutes, for the full replay with all eight views open.
    QVERIFY(process.waitForFinished(240000));
    QCOMPARE(process.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    // Standard output must hold exactly one line, with wall time and CPU time in seconds to three
    // decimals.
    const QRegularExpression ended(
        "^replay ended after \\d+\\.\\d{3} s \\(\\d+\\.\\d{3} s CPU\\)\\n$");
    QVERIFY2(ended.match(out).hasMatch(), qPrintable(out));
  }
};

QTEST_MAIN(ReplayTimingTest)
#include "replay_timing_test.moc"
