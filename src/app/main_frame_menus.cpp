// The main frame's menu bar, tool bar and their enable and check rules.
#include <QAction>
#include <QActionGroup>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "app/command_ids.h"
#include "app/main_frame.h"
#include "app/monitor_options.h"
#include "app/tool_bar_icons.h"
#include "app/view_frame.h"
#include "feeds/program_core.h"
#include "feeds/replay_speed.h"

namespace {

// Tool bar entries in order; 0 is a separator. Images follow the buttons in order,
// separators skipped.
constexpr int kToolBarCommands[CMainFrame::kToolBarEntries] = {cmd::kDataSourceSetup,
                                                               cmd::kVelkProg,
                                                               0,
                                                               32771,
                                                               32772,
                                                               32773,
                                                               0,
                                                               cmd::kOpenDataSource,
                                                               cmd::kPauseDisplay,
                                                               cmd::kOpenLogFile,
                                                               0,
                                                               cmd::kInitializeDataSource,
                                                               0,
                                                               32779,
                                                               32780};
// The image of each button, -1 for separators. Images 9 and 10 are the second faces of
// the pause and open buttons.
constexpr int kToolBarImages[CMainFrame::kToolBarEntries] = {0, 1, -1, 2, 3,  4,  -1, 5,
                                                             6, 7, -1, 8, -1, 11, 12};

// One Replay Speed item: its command id, its label, and the speed value that UpdateCommandUI
// compares with the stored replay speed to choose which item is checked.
struct ReplayItem {
  int id;
  const char* text;
  int speed;
};
// Items appear in the submenu in this order. The same table drives BuildMenus and the check marks
// in UpdateCommandUI, so an item added here gets its menu entry and its check rule together.
constexpr ReplayItem kReplayItems[] = {
    {cmd::kReplaySpeed1, "1x", 1},
    {cmd::kReplaySpeed10, "10x", 10},
    {cmd::kReplaySpeed100, "100x", 100},
    {cmd::kReplaySpeedMax, "As fast as possible", kReplayAsFastAsPossible}};

// Receiver commands and whether they also need generation 2 software.
enum class Rule { kReady, kReadyGen2, kOpenText, kOpen };
// Built once on the first call and shared after that. In UpdateCommandUI each command's rule
// decides its enable state: kReady needs the source open and not in text-line mode, kReadyGen2
// also needs receiver software generation 2, kOpenText needs the source open and in text-line
// mode, and kOpen needs only the source open. Commands not listed here get no receiver rule.
const std::map<int, Rule>& ReceiverRules() {
  static const std::map<int, Rule> rules = {
      {cmd::kInitializeDataSource, Rule::kReady},
      {cmd::kSwitchToNmea, Rule::kReady},
      {cmd::kSwitchToVelk, Rule::kOpenText},
      {cmd::kSendBreak, Rule::kOpen},
      {cmd::kSynchronize, Rule::kOpen},
      {cmd::kSwitchToUser1, Rule::kOpen},
      {cmd::kSetMainSerialPort, Rule::kReady},
      {cmd::kSetDgpsSerialPort, Rule::kReady},
      {cmd::kUartConfiguration, Rule::kReady},
      {cmd::kSetAlmanac, Rule::kReady},
      {cmd::kSetEphemeris, Rule::kReady},
      {cmd::kSwitchOperatingMode, Rule::kReady},
      {cmd::kDozeCycle, Rule::kReady},
      {cmd::kMessageRate, Rule::kReadyGen2},
      {cmd::kModeControl, Rule::kReady},
      {cmd::kDopMask, Rule::kReady},
      {cmd::kDgpsMode, Rule::kReady},
      {cmd::kDgpsSource, Rule::kReadyGen2},
      {cmd::kElevationMask, Rule::kReady},
      {cmd::kPowerMask, Rule::kReady},
      {cmd::kStaticNavigation, Rule::kReady},
      {cmd::kPollSoftwareVersion, Rule::kReady},
      {cmd::kPollClockStatus, Rule::kReady},
      {cmd::kPollNavigationParameters, Rule::kReady},
      {cmd::kPollAlmanac, Rule::kReady},
      {cmd::kPollEphemeris, Rule::kReady},
  };
  return rules;
}

}  // namespace

// Maps a tool bar position, counted with separators, to its command id. A separator and a position
// outside 0 to kToolBarEntries - 1 both give 0, which callers treat as nothing. For example,
// button 2 gives 0 and button 7 gives cmd::kOpenDataSource.
int CMainFrame::ToolBarCommand(int button) {
  return button >= 0 && button < kToolBarEntries ? kToolBarCommands[button] : 0;
}

// Every menu command passes through here. The id goes into the action's data, and triggering the
// action calls OnCommand with that id, so one dispatcher serves all items.
QAction* CMainFrame::AddItem(QMenu* menu, int id, const QString& text, bool checkable) {
  auto* item = new QAction(text, this);
  item->setData(id);
  item->setCheckable(checkable);
  connect(item, &QAction::triggered, this, [this, id] { OnCommand(id); });
  // With a null menu the action is still created, connected and registered in actions_; it is just
  // not shown in any menu.
  if (menu) menu->addAction(item);
  // actions_ holds one action per id, and UpdateCommandUI and BuildToolBar reach items only
  // through it.
  actions_[id] = item;
  return item;
}

// Must run before BuildToolBar, which reads each tool bar command's text and checkability from the
// actions created here.
void CMainFrame::BuildMenus() {
  QMenu* setup = menuBar()->addMenu(QStringLiteral("&Setup"));
  AddItem(setup, cmd::kReceiverSoftware, QStringLiteral("&Receiver S/W.."));
  // Ctrl+N offers a new document the one way this program makes one: through the
  // data source setup, as at start-up.
  AddItem(setup, cmd::kDataSourceSetup, QStringLiteral("&Data Source.."))
      ->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence(Qt::CTRL | Qt::Key_N)});
  AddItem(setup, cmd::kPreferences, QStringLiteral("&Preferences.."));
  AddItem(setup, cmd::kVelkProg, QStringLiteral("&VelkProg.."));
  AddItem(setup, cmd::kNetworkOutput, QStringLiteral("&Network Output..."));
  setup->addSeparator();
  AddItem(setup, cmd::kExportTrack, QStringLiteral("Export &Track..."));
  setup->addSeparator();
  AddItem(setup, cmd::kAbout, QStringLiteral("&About Corvane Demo.."));
  setup->addSeparator();
  AddItem(setup, cmd::kExit, QStringLiteral("E&xit"));

  QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
  // These view toggles are checkable so UpdateCommandUI can mark which views are open; the tool
  // bar table uses the same ids.
  AddItem(view, 32771, QStringLiteral("&Signal Level"), true);
  AddItem(view, 32772, QStringLiteral("&Tracking"), true);
  AddItem(view, 32773, QStringLiteral("&Map"), true);
  AddItem(view, 32779, QStringLiteral("Stat&istics"), true);
  AddItem(view, 32780, QStringLiteral("Signal &History"), true);
  QMenu* messages = view->addMenu(QStringLiteral("M&essages"));
  AddItem(messages, 32777, QStringLiteral("&Navigation"), true);
  AddItem(messages, 32774, QStringLiteral("&Development"), true);
  AddItem(messages, 32775, QStringLiteral("&Response"), true);
  AddItem(messages, 32776, QStringLiteral("&Error"), true);
  AddItem(messages, 32778, QStringLiteral("D&GPS Status"), true);

  QMenu* action = menuBar()->addMenu(QStringLiteral("&Action"));
  AddItem(action, cmd::kOpenDataSource, QStringLiteral("Open &Data Source"), true);
  AddItem(action, cmd::kOpenLogFile, QStringLiteral("Open &Log File..."), true);
  AddItem(action, cmd::kPauseDisplay, QStringLiteral("&Pause Display"), true);
  QMenu* speed = action->addMenu(QStringLiteral("Replay &Speed"));
  // A QActionGroup is exclusive by default, so picking one speed unchecks the others.
  auto* speeds = new QActionGroup(this);
  for (const ReplayItem& item : kReplayItems) {
    speeds->addAction(AddItem(speed, item.id, QString::fromLatin1(item.text), true));
  }
  // R belongs to "Set Message &Rate...".
  AddItem(action, cmd::kRecordRawData, QStringLiteral("Record Ra&w Data..."), true);
  action->addSeparator();
  AddItem(action, cmd::kInitializeDataSource, QStringLiteral("&Initialize Data Source..."));
  action->addSeparator();
  AddItem(action, cmd::kSwitchToNmea, QStringLiteral("Switch to &NMEA Protocol..."));
  AddItem(action, cmd::kSwitchToVelk, QStringLiteral("Switch to &Velk Protocol"));
  AddItem(action, cmd::kSendBreak, QStringLiteral("Send Serial &Break Signal"));
  AddItem(action, cmd::kSynchronize, QStringLiteral("S&ynchronize Protocol and Baud Rate"));
  // Without "-user1" the item never shows.
  AddItem(options_.user1 ? action : nullptr, cmd::kSwitchToUser1,
          QStringLiteral("Switch to &User1 Protocol"));
  action->addSeparator();
  AddItem(action, cmd::kSetMainSerialPort, QStringLiteral("Set &Main Serial Port..."));
  AddItem(action, cmd::kSetDgpsSerialPort, QStringLiteral("Set D&GPS Serial Port..."));
  AddItem(action, cmd::kUartConfiguration, QStringLiteral("Set UART &Configuration..."));
  action->addSeparator();
  AddItem(action, cmd::kSetAlmanac, QStringLiteral("Set &Almanac..."));
  AddItem(action, cmd::kSetEphemeris, QStringLiteral("Set &Ephemeris..."));
  action->addSeparator();
  AddItem(action, cmd::kSwitchOperatingMode, QStringLiteral("Switch &Operating Mode..."));
  AddItem(action, cmd::kDozeCycle, QStringLiteral("Set &DozeCycle Parameters..."));
  AddItem(action, cmd::kMessageRate, QStringLiteral("Set Message &Rate..."));

  QMenu* navigation = menuBar()->addMenu(QStringLiteral("&Navigation"));
  AddItem(navigation, cmd::kModeControl, QStringLiteral("&Mode Control..."));
  AddItem(navigation, cmd::kDopMask, QStringLiteral("D&OP Mask Control..."));
  AddItem(navigation, cmd::kDgpsMode, QStringLiteral("&DGPS Mode.."));
  AddItem(navigation, cmd::kDgpsSource, QStringLiteral("D&GPS Source.."));
  AddItem(navigation, cmd::kElevationMask, QStringLiteral("&Elevation Mask..."));
  AddItem(navigation, cmd::kPowerMask, QStringLiteral("&Power Mask..."));
  AddItem(navigation, cmd::kStaticNavigation, QStringLiteral("Static &Navigation..."));

  QMenu* poll = menuBar()->addMenu(QStringLiteral("&Poll"));
  AddItem(poll, cmd::kPollSoftwareVersion, QStringLiteral("SW &Version"));
  AddItem(poll, cmd::kPollClockStatus, QStringLiteral("Clock &Status"));
  AddItem(poll, cmd::kPollNavigationParameters, QStringLiteral("&Navigation Parameters"));
  AddItem(poll, cmd::kPollAlmanac, QStringLiteral("&Almanac..."));
  AddItem(poll, cmd::kPollEphemeris, QStringLiteral("&Ephemeris..."));

  QMenu* window = menuBar()->addMenu(QStringLiteral("&Window"));
  AddItem(window, cmd::kWindowCascade, QStringLiteral("&Cascade"));
  AddItem(window, cmd::kWindowTile, QStringLiteral("&Tile"));
  AddItem(window, cmd::kWindowArrange, QStringLiteral("&Arrange Icons"));
  AddItem(window, cmd::kCloseAll, QStringLiteral("Close A&ll"));

  // States are recomputed just before any of these menus or submenus opens, rather than on each
  // change of the underlying state.
  for (QMenu* menu : {setup, view, messages, action, speed, navigation, poll, window})
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
}

// Walks the same table as ToolBarCommand. Each entry, separators included, becomes one tool bar
// action in table order, which lets SetToolBarImage and UpdateCommandUI find a button by counting
// actions.
void CMainFrame::BuildToolBar() {
  toolBar_ = addToolBar(QStringLiteral("Tool Bar"));
  toolBar_->setObjectName(QStringLiteral("MainToolBar"));
  toolBar_->setMovable(false);
  for (int button = 0; button < kToolBarEntries; ++button) {
    int id = kToolBarCommands[button];
    if (id == 0) {
      toolBar_->addSeparator();
      // toolBarImages_ keeps one slot per entry, with -1 for separators, so it stays indexed like
      // kToolBarCommands.
      toolBarImages_[button] = -1;
      continue;
    }
    // The tool bar gets its own actions so that changing a button's image leaves the
    // menu alone; enable and check states are copied in UpdateCommandUI.
    auto* button_action = new QAction(actions_[id]->text(), this);
    button_action->setCheckable(actions_[id]->isCheckable());
    connect(button_action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    toolBar_->addAction(button_action);
    toolBarImages_[button] = kToolBarImages[button];
    button_action->setIcon(DrawToolBarImage(toolBarImages_[button]));
  }
}

// Records the image for the button and redraws that tool bar action only; the menu action is left
// alone. The count runs over all tool bar actions, separators included, so button 7 reaches the
// eighth action. An out-of-range button, or a call before BuildToolBar, does nothing.
void CMainFrame::SetToolBarImage(int button, int image) {
  if (button < 0 || button >= kToolBarEntries || !toolBar_) return;
  toolBarImages_[button] = image;
  int n = 0;
  for (QAction* item : toolBar_->actions()) {
    if (n++ == button) item->setIcon(DrawToolBarImage(image));
  }
}

// An id counts as handled only when commandHandlers holds an entry for it and that entry is
// non-empty, so an empty callable still leaves the command disabled.
bool CMainFrame::HasHandler(int id) const {
  auto it = commandHandlers.find(id);
  return it != commandHandlers.end() && it->second;
}

// Sets each tracked action's enabled and checked state from the data source, log, replay,
// recording and view state, then copies those states onto the tool bar. The menu actions are the
// one source the tool bar mirrors. It runs before any menu opens and from the log flush timer.
void CMainFrame::UpdateCommandUI() {
  const bool open = dataSourceOpen_ != 0;
  // Text-line mode blocks the kReady and kReadyGen2 commands even when the source is open.
  const bool ready = open && !textLineMode();
  const bool gen2 = core_.state.RxSoftwareGeneration == 2;
  // checked -1 leaves the check state untouched, and any other value sets it, with non-zero
  // meaning checked. An id with no action in actions_ is ignored.
  auto set = [this](int id, bool enabled, int checked = -1) {
    auto it = actions_.find(id);
    if (it == actions_.end()) return;
    it->second->setEnabled(enabled);
    if (checked >= 0) it->second->setChecked(checked != 0);
  };

  set(cmd::kVelkProg, HasHandler(cmd::kVelkProg));
  set(cmd::kNetworkOutput, HasHandler(cmd::kNetworkOutput));
  set(cmd::kExportTrack, HasHandler(cmd::kExportTrack));
  // Each view command is enabled when its template exists and checked while its frame exists and
  // is not hidden; a null frame counts as closed.
  for (int index = 0; index < kViewCount; ++index) {
    CViewFrame* frame = frames_[index];
    set(cmd::kViewCommands[index], DocTemplateList::HasTemplate(index),
        frame && !frame->isHidden());
  }
  set(cmd::kOpenDataSource, true, open);
  set(cmd::kOpenLogFile, core_.log.IsOpen() || static_cast<bool>(core_.log.settingsDialog),
      core_.log.IsOpen());
  set(cmd::kPauseDisplay, open, paused_);
  // The replay speed is read from profile_ on each update. If the stored speed matches no item,
  // none is checked.
  const int speed = LoadReplaySpeed(profile_);
  for (const ReplayItem& item : kReplayItems) set(item.id, true, item.speed == speed);
  // A receiver command is enabled only when its rule holds and a handler is installed.
  for (const auto& [id, rule] : ReceiverRules()) {
    bool enabled = false;
    switch (rule) {
      case Rule::kReady:
        enabled = ready;
        break;
      case Rule::kReadyGen2:
        enabled = ready && gen2;
        break;
      case Rule::kOpenText:
        enabled = open && textLineMode();
        break;
      case Rule::kOpen:
        enabled = open;
        break;
    }
    set(id, enabled && HasHandler(id));
  }
  // rawRecording is tested before it is called, so without one, recording counts as off. Record
  // Raw Data needs a handler plus either a recording in progress or an open serial source, and it
  // is checked while recording.
  const bool recording = rawRecording && rawRecording();
  set(cmd::kRecordRawData, HasHandler(cmd::kRecordRawData) && (recording || SerialSourceOpen()),
      recording);
  set(cmd::kCloseAll, AnyFrame());

  // Runs last so the tool bar copies the states just set; before BuildToolBar there is no tool bar
  // to update.
  if (!toolBar_) return;
  int button = 0;
  for (QAction* item : toolBar_->actions()) {
    // Buttons are counted over all actions, separators included, so the count matches the index
    // into the tool bar tables; separators give id 0 and are skipped.
    int id = ToolBarCommand(button++);
    if (id == 0) continue;
    QAction* menuItem = actions_[id];
    item->setEnabled(menuItem->isEnabled());
    item->setChecked(menuItem->isChecked());
  }
}
