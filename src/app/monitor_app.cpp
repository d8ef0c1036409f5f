/*
 * Owns the program's shared pieces and joins them to the main window. The constructor sets up the
 * profile, timers, services and core. CreateMainFrame builds the frame, installs the command
 * wiring, a log flush timer and the session outputs with their handlers, and then points timers
 * and services at the frame. InitInstance and StartUnattended both begin with CreateMainFrame. The
 * destructor undoes those links, frame first.
 */
#include "app/monitor_app.h"

#include <cstdio>

#include <QPixmap>
#include <QStatusBar>
#include <QString>

#include "app/command_ids.h"
#include "app/command_wiring.h"
#include "app/log_flush_timer.h"
#include "app/main_frame.h"
#include "app/session_outputs.h"
#include "app/tool_bar_icons.h"
#include "platform/trace.h"
#include "views/paint_throttle.h"

// The profile path is options.profilePath, or DefaultProfilePath() when that is empty.
CMonitorApp::CMonitorApp(const MonitorOptions& options)
    : options_(options),
      profile_(options.profilePath.empty() ? DefaultProfilePath() : options.profilePath),
      timers_(platformTimers_),
      services_(profile_, clock_),
      core_(profile_, clock_, timers_, services_) {
  // Settings that cannot be read or saved are said on stderr, once each.
  profile_.SetReport([](const std::string& text) { std::fprintf(stderr, "corvane: %s\n", text.c_str()); });
  core_.state.noticeArmed = 1;
  core_.state.developerOptions = options_.developerOptions ? 1 : 0;
  core_.state.traceEnabled = options_.traceEnabled ? 1 : 0;
  core_.trace.Init();
}

CMonitorApp::~CMonitorApp() {
  // The frame closes the document and stops its timers on the way out; after that no
  // service may reach it.
  frame_.reset();
  wiring_.reset();
  outputs_.reset();
  // After the frame is gone, detaching it here and clearing the timer target leaves no pointer to
  // it in services_ or platformTimers_.
  services_.Attach(&core_, nullptr);
  platformTimers_.SetTarget(nullptr);
}

bool CMonitorApp::CreateMainFrame() {
  frame_ = std::make_unique<CMainFrame>(core_, profile_, timers_, services_, clock_, options_);
  if (!frame_) return false;
  frame_->setWindowIcon(ProgramIcon());
  frame_->execDialog = execDialog;
  wiring_ = std::make_unique<CommandWiring>(core_, profile_, services_, options_, clock_);
  wiring_->Install(*frame_);
  // Owned by the frame, so it stops with it.
  new CLogFlushTimer(core_.log, [frame = frame_.get()] { frame->UpdateCommandUI(); }, frame_.get());
  // Timers and services are pointed at the frame only after it and its wiring exist.
  platformTimers_.SetTarget(frame_.get());
  services_.Attach(&core_, frame_.get());
  services_.UpdateTitle();
  outputs_ = std::make_unique<SessionOutputs>(core_, profile_, services_);
  if (execDialog) outputs_->execDialog = execDialog;
  SessionOutputs* outputs = outputs_.get();
  CMainFrame* frame = frame_.get();
  // Installing these makes HasHandler true for the two commands, and that is what enables their
  // menu items in UpdateCommandUI.
  frame_->commandHandlers[cmd::kNetworkOutput] = [outputs, frame] {
    outputs->RunNetworkDialog(frame);
  };
  frame_->commandHandlers[cmd::kExportTrack] = [outputs, frame] { outputs->ExportTrack(frame); };
  frame_->statusBar()->addPermanentWidget(outputs_->clientCountLabel());
  outputs_->Start();
  return true;
}

bool CMonitorApp::InitInstance() {
  TraceScope scope(core_.trace, "InitInstance");
  if (!CreateMainFrame()) return false;
  // 2 is WindowPlacement::kShowMinimized; 0 (nothing stored) and kShowNormal both show the window
  // normally.
  if (frame_->RestorePlacement() == 2) {
    frame_->showMinimized();
  } else {
    frame_->show();
  }
  frame_->OnDataSourceSetup();
  return true;
}

bool CMonitorApp::StartUnattended(const std::vector<int>& views) {
  TraceScope scope(core_.trace, "InitInstance");
  if (!CreateMainFrame()) return false;
  // Without a stored placement the window starts at 1024 by 768 and is grown by ShowViewsWhole
  // once the views are open; a stored placement is kept as it is.
  const bool placed = frame_->RestorePlacement() != 0;
  if (!placed) frame_->resize(1024, 768);
  frame_->show();
  frame_->CreateDocument();
  if (views.empty()) {
    const std::string wanted = frame_->openViews();
    // openViews holds one character per view index, and only '1' opens that view.
    for (int index = 0; index < kViewCount; ++index)
      if (wanted[index] == '1') frame_->ToggleView(index, false);
  } else {
    for (int index : views) frame_->ToggleView(index, true);
  }
  if (!placed) frame_->ShowViewsWhole();
  frame_->ToggleDataSource();
  return true;
}

bool CMonitorApp::SaveScreenshot(const QString& path) {
  if (!frame_) return false;
  PaintThrottle::ReleaseAll();
  // Returns false when there is no frame or the PNG cannot be written.
  return frame_->grab().save(path, "PNG");
}
