// The application object: the command-line switches, the settings file, the clock,
// the program core, the timer table and the shell services, and the start-up that
// shows the main window and asks for the data source.
#pragma once

#include <functional>
#include <memory>

#include "app/monitor_options.h"
#include "app/qt_app_services.h"
#include "app/qt_platform_timers.h"
#include "feeds/program_core.h"
#include "platform/clock.h"
#include "platform/ini_profile.h"
#include "platform/timer_table.h"

class CMainFrame;
class CommandWiring;
class SessionOutputs;
class QDialog;
class QString;

class CMonitorApp {
 public:
  explicit CMonitorApp(const MonitorOptions& options);
  ~CMonitorApp();
  CMonitorApp(const CMonitorApp&) = delete;
  CMonitorApp& operator=(const CMonitorApp&) = delete;

  // Creates and shows the main window, then runs the data source setup: on OK the
  // document is made and the remembered views open. False when the window could not
  // be made.
  bool InitInstance();
  // Without asking: the stored data source and the views of `views` (or "OpenViews"
  // when empty) are opened and the source starts. Without a stored window placement
  // the views are laid side by side and the window sized to show them whole.
  bool StartUnattended(const std::vector<int>& views);
  // Saves an image of the main window.
  bool SaveScreenshot(const QString& path);

  // Used for every modal dialog of the main frame; set before InitInstance to drive
  // the start-up dialog from a test.
  std::function<int(QDialog&)> execDialog;

  CMainFrame* mainFrame() const { return frame_.get(); }
  ProgramCore& core() { return core_; }
  QtAppServices& services() { return services_; }
  TimerTable& timers() { return timers_; }
  IniProfile& profile() { return profile_; }
  const MonitorOptions& options() const { return options_; }
  SessionOutputs* outputs() const { return outputs_.get(); }

 private:
  bool CreateMainFrame();

  MonitorOptions options_;
  IniProfile profile_;
  SystemClock clock_;
  QtPlatformTimers platformTimers_;
  TimerTable timers_;
  QtAppServices services_;
  ProgramCore core_;
  // Declared before the frame: its handlers must outlive it.
  std::unique_ptr<SessionOutputs> outputs_;
  std::unique_ptr<CommandWiring> wiring_;
  std::unique_ptr<CMainFrame> frame_;
};
