// corvane: the desktop program.
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/monitor_app.h"
#include "app/monitor_options.h"
#include "app/tool_bar_icons.h"

namespace {

// Processor time used by the whole process, in seconds; for example, tv_sec 2 and tv_nsec
// 500000000 give 2.5.
double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A variable counts only when it is set and not empty.
bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display && *display) || (wayland && *wayland);
}

// An explicitly chosen Qt platform skips the display check, leaving the choice to Qt.
bool PlatformChosen() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return platform && *platform;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  MonitorOptions options = MonitorOptions::Parse(args);
  // Help is honoured before parse errors are reported, and exits with 0.
  if (options.help) {
    std::fputs(kUsageText, stdout);
    return 0;
  }
  // Bad arguments exit with 2, after the error and the usage text.
  if (!options.error.empty()) {
    std::fprintf(stderr, "corvane: %s\n%s", options.error.c_str(), kUsageText);
    return 2;
  }
  if (!HasDisplay() && !PlatformChosen()) {
    if (!options.Unattended()) {
      std::fputs(
          "corvane: no display found ($DISPLAY and $WAYLAND_DISPLAY are empty).\n"
          "The desktop program needs a graphical display. Run it inside a desktop session,\n"
          "or use --screenshot FILE.png --after SECONDS to render offscreen, or corvane-log\n"
          "to decode a capture without a display.\n",
          stderr);
      return 3;
    }
    // Set before QApplication is constructed, because the platform is chosen during construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Corvane Demo"));
  QApplication::setWindowIcon(ProgramIcon());
  CMonitorApp monitor(options);

  // Opening with a source outside an unattended run starts the monitor directly, then runs
  // interactively without the dialog dismisser.
  if (options.open && !options.Unattended()) {
    if (!monitor.StartUnattended(ParseViewList(options.screenshotViews))) return 1;
    return app.exec();
  }
  if (!options.Unattended()) {
    if (!monitor.InitInstance()) return 1;
    return app.exec();
  }

  // Nobody is there to answer: a dialog that opens during an unattended run is named
  // on stderr and cancelled, so the run never waits for a click.
  QTimer dismiss;
  QObject::connect(&dismiss, &QTimer::timeout, [] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    QString what = modal->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) what += ": " + box->text();
    std::fprintf(stderr, "corvane: dismissed %s\n", what.toLocal8Bit().constData());
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
  });
  // Every 100 ms, any modal widget then active is dismissed.
  dismiss.start(100);

  QElapsedTimer replayTime;
  replayTime.start();
  // Both measurements start before StartUnattended, so the startup work is included.
  const double cpuAtStart = ProcessCpuSeconds();
  if (!monitor.StartUnattended(ParseViewList(options.screenshotViews))) return 1;
  QTimer replayEnd;
  if (options.timeReplay) {
    // A file replay has ended when its source holds no timer any more.
    QObject::connect(&replayEnd, &QTimer::timeout, [&monitor, &replayTime, cpuAtStart] {
      // Polled every 10 ms. The replay counts as ended only when no id from 1 to kEntries is in
      // use.
      for (int id = 1; id <= TimerTable::kEntries; ++id)
        if (monitor.timers().InUse(id)) return;
      // The processor time is what a busy machine does not distort.
      std::printf("replay ended after %.3f s (%.3f s CPU)\n",
                  static_cast<double>(replayTime.nsecsElapsed()) / 1e9,
                  ProcessCpuSeconds() - cpuAtStart);
      std::fflush(stdout);
      QApplication::exit(0);
    });
    replayEnd.start(10);
    return app.exec();
  }
  const QString path = QString::fromStdString(options.screenshotPath);
  // The delay is converted from seconds to milliseconds, so 2.5 becomes 2500. A failed save exits
  // with 1.
  QTimer::singleShot(static_cast<int>(options.screenshotAfter * 1000), &app, [&monitor, path] {
    if (monitor.SaveScreenshot(path)) {
      QApplication::exit(0);
    } else {
      std::fprintf(stderr, "corvane: could not write %s\n", path.toLocal8Bit().constData());
      QApplication::exit(1);
    }
  });
  return app.exec();
}
