// The desktop shell assembled from its parts for tests: a temporary profile, a fake
// clock, timers the test fires by hand, message boxes answered by the test, and small
// views that record every update they get.
#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/command_wiring.h"
#include "app/main_frame.h"
#include "app/monitor_options.h"
#include "app/qt_app_services.h"
#include "fake_clock.h"
#include "feeds/program_core.h"
#include "platform/busy_wait.h"
#include "platform/ini_profile.h"
#include "platform/timer_table.h"
#include "temp_dir.h"
#include "views/feed_view.h"
#include "views/view_registry.h"

// Timers that never run by themselves; platform id = 100 + table id.
class ManualPlatformTimers : public PlatformTimers {
 public:
  std::map<int, int> running;  // platform id -> period
  int StartTimer(int id, int periodMs) override {
    running[100 + id] = periodMs;
    return 100 + id;
  }
  void StopTimer(int platformId) override { running.erase(platformId); }
};

// The shell's services with busy waits that move the fake clock instead of blocking on it.
class RigServices : public QtAppServices {
 public:
  RigServices(Profile& profile, FakeClock& clock) : QtAppServices(profile, clock), clock_(clock) {}
  void BusyWait(int ms) override {
    if (ms <= 0) return;
    waitedMs += static_cast<uint64_t>(ms);
    if (realWaits) ::BusyWait(system_, ms);
    clock_.Advance(static_cast<uint64_t>(ms) + 1);
    if (onWait) onWait(ms);
  }
  uint64_t waitedMs = 0;
  // Runs in every wait: where a test's receiver reads what was sent before the port is
  // reopened (which discards what the other side has not read yet).
  std::function<void(int ms)> onWait;
  // Waits that really pass, for a receiver in another process that needs the time.
  bool realWaits = false;

 private:
  FakeClock& clock_;
  SystemClock system_;
};

struct ViewUpdate {
  int view;
  int hint;
  int type;      // record type, -1 without a record
  int channels;  // tracker channel count of a type 4 record
  uint32_t tow;
};

class RecordingView : public CFeedView {
 public:
  RecordingView(int index, ProgramCore& core, QWidget* parent)
      : CFeedView(core, parent), index_(index) {}
  void OnUpdate(int hint, const MessageRecord* record) override {
    if (!record) {
      Log().push_back({index_, hint, -1, 0, 0});
      return;
    }
    Log().push_back({index_, hint, record->type,
                     record->type == 4 ? record->tracker.channelCount : 0, record->Tow()});
  }
  QSize DefaultFrameSize() const override { return QSize(200, 150); }
  static std::vector<ViewUpdate>& Log() {
    static std::vector<ViewUpdate> log;
    return log;
  }

 private:
  int index_;
};

// Replaces every view with a recording one.
inline void RegisterRecordingViews() {
  for (int index = 0; index < kViewCount; ++index) {
    RegisterViewTemplate(index, {QStringLiteral("Test view %1").arg(index),
                                 [index](ProgramCore& core, QWidget* parent) -> CFeedView* {
                                   return new RecordingView(index, core, parent);
                                 }});
  }
}

struct ShellRig {
  struct Box {
    std::string text;
    int style;
  };

  explicit ShellRig(const std::string& profileText = "", MonitorOptions opts = {})
      : options(opts),
        profile(dir.Write("corvane.ini", profileText)),
        timers(platform),
        services(profile, clock),
        core(profile, clock, timers, services, dir.File("rodozavu.log")) {
    services.boxHook = [this](const std::string& text, int style) {
      boxes.push_back({text, style});
      return answer;
    };
  }
  ~ShellRig() {
    frame.reset();
    wiring.reset();
    services.Attach(&core, nullptr);
  }

  CMainFrame& Make() {
    frame = std::make_unique<CMainFrame>(core, frameProfile ? *frameProfile : profile, timers,
                                         services, clock, options);
    services.Attach(&core, frame.get());
    frame->execDialog = [this](QDialog& dialog) {
      dialogs.push_back(dialog.windowTitle().toStdString());
      return onDialog ? onDialog(dialog) : static_cast<int>(QDialog::Rejected);
    };
    return *frame;
  }

  // The frame with every receiver command wired to its dialog and sender.
  CMainFrame& MakeWired() {
    Make();
    wiring = std::make_unique<CommandWiring>(core, profile, services, options, clock);
    wiring->Install(*frame);
    return *frame;
  }

  // Fires every running timer once, as the platform would.
  void TickAll() {
    std::map<int, int> now = platform.running;
    for (const auto& entry : now) timers.Tick(entry.first, frame->dataSourceOpen());
  }

  TempDir dir;
  MonitorOptions options;
  IniProfile profile;
  // The frame's settings store when set (a counting wrapper of `profile`), else `profile`.
  Profile* frameProfile = nullptr;
  FakeClock clock;
  ManualPlatformTimers platform;
  TimerTable timers;
  RigServices services;
  ProgramCore core;
  std::unique_ptr<CommandWiring> wiring;
  std::unique_ptr<CMainFrame> frame;
  std::vector<Box> boxes;
  int answer = kAnswerOk;
  std::vector<std::string> dialogs;
  std::function<int(QDialog&)> onDialog;
};
