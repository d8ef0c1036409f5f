/*
 * Carries the main window's behaviour: command dispatch, view toggling, the data-source and log
 * life cycle, and the private window messages. OnCommand and OnWindowMessage are the entry points,
 * and most of their paths end in UpdateCommandUI, so menus and tool bar follow dataSourceOpen_,
 * paused_ and document_. Views are created on their first toggle through DocTemplateList, which
 * creates the document when none exists, and are destroyed with the document in DestroyFrames.
 * openViews_ holds a '0' or '1' for each view as it is now, and userViews_ holds what the user
 * chose. Only userViews_ reaches "OpenViews", through a deferred save polled by the housekeeping
 * timer.
 */
#include "app/main_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTimerEvent>

#include "app/about_dialog.h"
#include "app/command_ids.h"
#include "app/data_source_dialog.h"
#include "app/fd_notifier_driver.h"
#include "app/link_indicator.h"
#include "app/monitor_options.h"
#include "app/preferences_dialog.h"
#include "app/view_frame.h"
#include "feeds/binary_file_source.h"
#include "feeds/feed_doc.h"
#include "feeds/measured_feed.h"
#include "feeds/program_core.h"
#include "feeds/program_receive_hooks.h"
#include "feeds/replay_speed.h"
#include "feeds/serial_source.h"
#include "platform/app_services.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "platform/timer_table.h"

namespace {
// SaveOpenViews pads the stored text with '0' to this length, while loading reads only the first
// kViewCount characters.
constexpr int kOpenViewsLength = 99;
}  // namespace

CMainFrame::CMainFrame(ProgramCore& core, Profile& profile, TimerTable& timers,
                       AppServices& services, const Clock& clock, const MonitorOptions& options,
                       QWidget* parent)
    : QMainWindow(parent),
      core_(core),
      profile_(profile),
      timers_(timers),
      services_(services),
      clock_(clock),
      options_(options),
      mdi_(new QMdiArea(this)),
      templates_(frames_),
      viewsSave_(clock, kViewsSaveMs, [this] { SaveOpenViews(); }) {
  setObjectName(QStringLiteral("CMainFrame"));
  setCentralWidget(mdi_);
  // Stored text that is too long is cut to kViewCount, and text that is too short is padded with
  // '0'.
  openViews_ = profile_.GetText("Main", "OpenViews", "").substr(0, kViewCount);
  openViews_.resize(kViewCount, '0');
  userViews_ = openViews_;
  BuildMenus();
  BuildToolBar();
  linkIndicator_ = new CLinkIndicator(this);
  statusBar()->addPermanentWidget(linkIndicator_);
  UpdateCommandUI();
  resize(800, 600);
  // Delivered to timerEvent, which tells this timer apart from the TimerTable timers by its id.
  housekeeping_.start(kHousekeepingMs, this);
  // The callback reads document_ each time it runs, so it follows document replacements.
  new FdNotifierDriver(this, [this] { return WatchedSerialPorts(document_.get()); });
}

// Housekeeping stops first so no tick runs during teardown. A pending view save is flushed before
// placement is saved and the timers are cancelled.
CMainFrame::~CMainFrame() {
  housekeeping_.stop();
  if (document_) CloseDocument();
  viewsSave_.Flush();
  SavePlacement();
  timers_.CancelAll();
}

int CMainFrame::ExecDialog(QDialog& dialog) {
  return execDialog ? execDialog(dialog) : dialog.exec();
}

bool CMainFrame::textLineMode() const {
  return core_.state.textMode;
}

bool CMainFrame::SerialSourceOpen() const {
  if (!dataSourceOpen_ || !document_) return false;
  // The cast gives null for any source other than a serial one.
  auto* serial = dynamic_cast<CSerialSource*>(document_->measuredFeed().source.get());
  return serial && serial->port.IsOpen();
}

CViewFrame* CMainFrame::viewFrame(int index) const {
  // An index outside 0 to kViewCount-1 gives nullptr.
  return index >= 0 && index < kViewCount ? frames_[index] : nullptr;
}

QAction* CMainFrame::action(int id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

bool CMainFrame::AnyFrame() const {
  for (CViewFrame* frame : frames_)
    if (frame) return true;
  return false;
}

void CMainFrame::OnCommand(int id) {
  // View commands are matched first, and their force is false, so a visible view is hidden.
  for (int index = 0; index < kViewCount; ++index) {
    if (cmd::kViewCommands[index] == id) {
      ToggleView(index, false);
      UpdateCommandUI();
      return;
    }
  }
  switch (id) {
    case cmd::kReceiverSoftware:
      services_.SelectTargetSoftware();
      break;
    case cmd::kDataSourceSetup:
      OnDataSourceSetup();
      break;
    case cmd::kPreferences: {
      CPreferencesDialog dialog(profile_, services_, this);
      ExecDialog(dialog);
      break;
    }
    case cmd::kVelkProg:
      // Refused with a message box while a source is open; otherwise its handler runs, if one is
      // set.
      if (dataSourceOpen_) {
        services_.MessageBox("Remove connection before launching VelkProg.",
                             kBoxOk | kBoxIconExclamation);
      } else if (HasHandler(id)) {
        commandHandlers[id]();
      }
      break;
    case cmd::kAbout: {
      CAboutDialog dialog(this);
      ExecDialog(dialog);
      break;
    }
    case cmd::kExit:
      close();
      break;
    case cmd::kOpenDataSource:
      ToggleDataSource();
      break;
    case cmd::kOpenLogFile:
      ToggleLog();
      break;
    case cmd::kPauseDisplay:
      if (dataSourceOpen_) TogglePause();
      break;
    case cmd::kRecordRawData:
      if (HasHandler(id)) commandHandlers[id]();
      break;
    case cmd::kReplaySpeed1:
      SaveReplaySpeed(profile_, 1);
      break;
    case cmd::kReplaySpeed10:
      SaveReplaySpeed(profile_, 10);
      break;
    case cmd::kReplaySpeed100:
      SaveReplaySpeed(profile_, 100);
      break;
    case cmd::kReplaySpeedMax:
      SaveReplaySpeed(profile_, kReplayAsFastAsPossible);
      break;
    case cmd::kWindowCascade:
      CascadeViews();
      break;
    case cmd::kWindowTile:
      mdi_->tileSubWindows();
      break;
    case cmd::kWindowArrange: {
      // Minimised frames in a row along the bottom edge.
      int x = 0;
      // The minimised windows are lined up along the bottom. For example, two 160-wide windows
      // land at x 0 and x 160, their bottoms on the viewport's lower edge.
      for (QMdiSubWindow* window : mdi_->subWindowList()) {
        if (!window->isMinimized() || window->isHidden()) continue;
        window->move(x, mdi_->viewport()->height() - window->height());
        x += window->width();
      }
      break;
    }
    case cmd::kCloseAll:
      CloseAllViews();
      break;
    default:
      // Any id not handled above is treated as a receiver command.
      RunReceiverCommand(id);
      break;
  }
  UpdateCommandUI();
}

void CMainFrame::RunReceiverCommand(int id) {
  auto it = commandHandlers.find(id);
  // A missing handler becomes an empty function, which the cases below test before calling.
  std::function<void()> handler = it != commandHandlers.end() ? it->second : nullptr;
  switch (id) {
    // These polls show the response view even when the source is closed or no handler exists.
    case cmd::kPollSoftwareVersion:
    case cmd::kPollClockStatus:
    case cmd::kPollNavigationParameters:
      if (dataSourceOpen_ && handler) handler();
      ToggleView(kResponseView, true);
      return;
    // Almanac and ephemeris polls do nothing at all while the source is closed.
    case cmd::kPollAlmanac:
    case cmd::kPollEphemeris:
      if (!dataSourceOpen_) return;
      if (handler) handler();
      ToggleView(kResponseView, true);
      return;
    // Initialisation runs whether or not a source is open.
    case cmd::kInitializeDataSource:
      if (handler) handler();
      return;
    default:
      if (dataSourceOpen_ && handler) handler();
      return;
  }
}

intptr_t CMainFrame::OnWindowMessage(int message, intptr_t, intptr_t) {
  switch (message) {
    // The frames and document are gone, so the source is closed as gone and Cancel on the log
    // question cannot keep it open.
    case kDocumentClosed:
      DestroyFrames();
      document_.reset();
      if (dataSourceOpen_) CloseDataSource(true);
      break;
    case kMeasuredSourceEnded:
      if (dataSourceOpen_) CloseDataSource(true);
      break;
    case kDataActivity:
      // While paused, each burst of data swaps the pause button between images 6 and 9, and the
      // return skips UpdateCommandUI.
      if (paused_) SetToolBarImage(kPauseButton, toolBarImages_[kPauseButton] == 6 ? 9 : 6);
      return 0;
    case kAlmanacComplete:
    case kEphemerisComplete:
      if (collectionComplete) collectionComplete(message);
      break;
    case kTextDataArrived:
      TextLineTransition();
      break;
    // Unknown messages return without refreshing the command UI.
    default:
      return 0;
  }
  UpdateCommandUI();
  return 0;
}

void CMainFrame::ToggleView(int index, bool force) {
  ToggleViewAs(index, force, true);
}

void CMainFrame::ToggleViewAs(int index, bool force, bool userChoice) {
  if (index < 0 || index >= kViewCount) return;
  if (CViewFrame* frame = frames_[index]) {
    // force shows a view that is already visible and brings it to the front instead of hiding it.
    if (frame->isHidden() || force) {
      frame->showNormal();
      mdi_->setActiveSubWindow(frame);
      openViews_[index] = '1';
    } else {
      frame->hide();
      openViews_[index] = '0';
    }
  } else {
    // A view this build does not have keeps its remembered state for a build that has.
    if (!DocTemplateList::HasTemplate(index)) return;
    // The first frame ever created needs a document to show.
    if (!document_) CreateDocument();
    CViewFrame* created = DocTemplateList::CreateFrame(index, core_, mdi_);
    if (created) {
      frames_[index] = created;
      created->SetPlacementStore(&profile_);
      // A frame's close request hides it through ToggleView, recorded as a user choice; the frame
      // itself is kept.
      created->onCloseRequest = [this](int viewIndex) {
        ToggleView(viewIndex, false);
        UpdateCommandUI();
      };
      DocTemplateList::InitialUpdateFrame(created, mdi_);
      // If CreateFrame returns null, nothing is recorded and the slot stays empty.
      openViews_[index] = '1';
    }
  }
  if (userChoice) {
    userViews_ = openViews_;
    viewsSave_.Request();
  }
  // Without any view there is nothing to show the data on; stop reading it.
  if (!AnyFrame() && dataSourceOpen_) ToggleDataSource();
  UpdateCommandUI();
}

void CMainFrame::CloseAllViews() {
  for (int index = 0; index < kViewCount; ++index) {
    if (frames_[index]) frames_[index]->RequestClose();
  }
}

void CMainFrame::OnHousekeepingTick() {
  viewsSave_.Poll();
  // Ticks come every kHousekeepingMs, so with 250 and 1000 the indicator refreshes on about every
  // fourth tick.
  if (clock_.NowMs() - linkRefreshMs_ >= kLinkRefreshMs) RefreshLinkIndicator();
}

void CMainFrame::RefreshLinkIndicator() {
  linkRefreshMs_ = clock_.NowMs();
  // Without an open source or document, the indicator is refreshed with no link.
  CMeasuredFeed* feed = dataSourceOpen_ && document_ ? &document_->measuredFeed() : nullptr;
  CDataSource* source = feed ? feed->source.get() : nullptr;
  if (!source) {
    linkIndicator_->Refresh(nullptr, false, linkRefreshMs_);
    return;
  }
  // Only serial and binary file sources are reported as framed.
  const bool framed =
      dynamic_cast<CSerialSource*>(source) || dynamic_cast<CBinaryFileSource*>(source);
  linkIndicator_->Refresh(&feed->link, framed, linkRefreshMs_);
}

void CMainFrame::SaveOpenViews() {
  // userViews_ is used instead of openViews_, so views the program rearranged by itself are not
  // saved.
  std::string text = userViews_;
  text.resize(kOpenViewsLength, '0');
  profile_.WriteText("Main", "OpenViews", text);
}

void CMainFrame::TextLineTransition() {
  // A capture that mixes frames and text lines switches thousands of times a second;
  // hiding and showing the views again would change nothing the user sees.
  if (!arrangementAfterSwitch_.empty() && ViewArrangement() == arrangementAfterSwitch_) return;
  // Hiding a frame stores its placement; this switch can come many times a second, so
  // the frames keep their geometry in memory only while it runs.
  for (CViewFrame* frame : frames_)
    if (frame) frame->SetPlacementStore(nullptr);
  // A copy is taken because each ToggleViewAs call rewrites openViews_.
  const std::string before = openViews_;
  for (int index = 0; index < kViewCount; ++index) {
    if (before[index] != '1' || index == kMapView || index == kDevelopmentView) continue;
    // For a visible view, the first call hides it and the second shows it again, bringing it
    // forward. The navigation view is hidden only.
    ToggleViewAs(index, false, false);
    if (index != kNavigationView) ToggleViewAs(index, false, false);
  }
  // The development view is then forced visible, whatever its state was.
  ToggleViewAs(kDevelopmentView, true, false);
  for (CViewFrame* frame : frames_)
    if (frame) frame->SetPlacementStore(&profile_);
  arrangementAfterSwitch_ = ViewArrangement();
}

std::vector<std::pair<const QWidget*, int>> CMainFrame::ViewArrangement() const {
  std::vector<std::pair<const QWidget*, int>> arrangement;
  // The active window comes first, then each window in stacking order tagged -1 when hidden or
  // with its window state, then each open-views character.
  arrangement.emplace_back(mdi_->activeSubWindow(), 0);
  for (const QMdiSubWindow* window : mdi_->subWindowList(QMdiArea::StackingOrder))
    arrangement.emplace_back(window, window->isHidden() ? -1 : int(window->windowState()));
  for (char open : openViews_) arrangement.emplace_back(nullptr, open);
  return arrangement;
}

void CMainFrame::DestroyFrames() {
  arrangementAfterSwitch_.clear();
  for (CViewFrame*& frame : frames_) {
    if (!frame) continue;
    CViewFrame* doomed = frame;
    // The slot and the callback are cleared before deletion, so nothing reached during teardown
    // finds the dying frame.
    frame = nullptr;
    doomed->onCloseRequest = nullptr;
    // Saved while still in the area; taking it out hides and reparents it.
    doomed->SavePlacement();
    doomed->SetPlacementStore(nullptr);
    mdi_->removeSubWindow(doomed);
    delete doomed;
  }
}

void CMainFrame::CreateDocument() {
  // The old document is closed first, which also destroys its frames.
  if (document_) CloseDocument();
  document_ = std::make_unique<CFeedDoc>(core_.context, templates_);
}

void CMainFrame::CloseDocument() {
  if (!document_) return;
  // document_ is emptied before OnCloseDocument runs, so code reached from it sees no document.
  std::unique_ptr<CFeedDoc> closing = std::move(document_);
  closing->OnCloseDocument();
  DestroyFrames();
  closing.reset();
  services_.SendToMainFrame(kDocumentClosed);
}

bool CMainFrame::OnDataSourceSetup() {
  // The last argument is true only the first time this window shows the setup dialog.
  CDataSourceDialog dialog(profile_, services_, options_.developerOptions, !setupDialogShown_,
                           this);
  setupDialogShown_ = true;
  if (ExecDialog(dialog) != QDialog::Accepted) return false;
  // Notifications the old document posted are handled before it goes.
  if (document_ && AnyFrame()) QCoreApplication::sendPostedEvents(this);
  CreateDocument();
  // A copy is taken because ToggleView rewrites openViews_; each view marked '1' gets a new frame
  // for the new document.
  const std::string wanted = openViews_;
  for (int index = 0; index < kViewCount; ++index) {
    if (wanted[index] == '1') ToggleView(index, false);
  }
  UpdateCommandUI();
  return true;
}

void CMainFrame::ToggleDataSource() {
  MessageLog& log = core_.log;
  if (!dataSourceOpen_) {
    // With a log already open, Yes reopens it and polls version and navigation parameters, No
    // keeps it, and Cancel aborts opening the source.
    if (log.IsOpen()) {
      int answer = services_.MessageBox("Do you want to open a different log file?",
                                        kBoxYesNoCancel | kBoxIconQuestion);
      if (answer == kAnswerCancel) return;
      if (answer == kAnswerYes) {
        log.Open(true);
        services_.UpdateTitle();
        OnCommand(cmd::kPollSoftwareVersion);
        OnCommand(cmd::kPollNavigationParameters);
      }
    }
    if (!document_) CreateDocument();
    // A failed open leaves dataSourceOpen_ at 0 while keeping the document.
    dataSourceOpen_ = document_->OpenDataSource() ? 1 : 0;
    linkIndicator_->Reset(clock_.NowMs());
    RefreshLinkIndicator();
    SetToolBarImage(kOpenButton, dataSourceOpen_ ? 10 : 5);
    UpdateCommandUI();
  } else {
    CloseDataSource(false);
  }
}

void CMainFrame::CloseDataSource(bool sourceGone) {
  MessageLog& log = core_.log;
  if (log.IsOpen()) {
    int answer =
        services_.MessageBox("You are currently logging data.  Do you wish to close the log file?",
                             kBoxYesNoCancel | kBoxIconQuestion);
    // When the source has already ended or its document closed, nothing is left open
    // to go back to: Cancel keeps the log, as No does.
    if (answer == kAnswerCancel && !sourceGone) return;
    if (answer == kAnswerYes) {
      log.Close();
      services_.UpdateTitle();
    }
  }
  // The state is cleared before the document closes. A pause is undone so the pause button returns
  // to its normal image.
  dataSourceOpen_ = 0;
  if (paused_) TogglePause();
  if (document_) document_->CloseDataSource();
  RefreshLinkIndicator();
  if (dataSourceClosed) dataSourceClosed();
  SetToolBarImage(kOpenButton, 5);
  UpdateCommandUI();
}

void CMainFrame::TogglePause() {
  paused_ = paused_ ? 0 : 1;
  if (document_) document_->PauseDisplay(paused_ != 0);
  if (!paused_) SetToolBarImage(kPauseButton, 6);
  UpdateCommandUI();
}

void CMainFrame::ToggleLog() {
  MessageLog& log = core_.log;
  // An open log is closed; a closed one is opened, and the version and navigation polls run only
  // if that succeeds.
  if (log.IsOpen()) {
    log.Close();
  } else if (log.Open(true)) {
    OnCommand(cmd::kPollSoftwareVersion);
    OnCommand(cmd::kPollNavigationParameters);
  }
  services_.UpdateTitle();
  UpdateCommandUI();
}

void CMainFrame::timerEvent(QTimerEvent* event) {
  // The housekeeping timer is handled here. Other ids go to the TimerTable, with whether a source
  // is open, and ids it does not own go to QMainWindow.
  if (event->timerId() == housekeeping_.timerId()) {
    OnHousekeepingTick();
    return;
  }
  if (!timers_.Tick(event->timerId(), dataSourceOpen_ != 0)) QMainWindow::timerEvent(event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // The document goes first, as it would when the framework closes the window.
  CloseDocument();
  SavePlacement();
  viewsSave_.Flush();
  event->accept();
}

void CMainFrame::showEvent(QShowEvent* event) {
  // Placement is restored before the first show, while placementRestored_ is still unset.
  if (!placementRestored_) RestorePlacement();
  QMainWindow::showEvent(event);
}
