/*
 * Exercises the main frame window through ShellRig, which holds the frame with its profile,
 * platform timers, services, recorded message boxes, dialog titles and log. Tests drive the frame
 * with command ids, posted or sent window messages and direct calls, then read back action enabled
 * and checked states, toolbar image numbers, view frame visibility, the openViews string and
 * profile keys. RecordingView::Log() collects view updates and is cleared by init before each
 * test. Posted messages only act after QCoreApplication::sendPostedEvents on the frame, so those
 * tests check the state on both sides of that call. Placement tests drop the frame by resetting
 * rig.frame and build it again with rig.Make.
 */
#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QtTest>
#include <fstream>

#include "app/command_ids.h"
#include "app/view_frame.h"
#include "feeds/feed_doc.h"
#include "feeds/program_receive_hooks.h"
#include "shell_rig.h"

namespace {

// Data source 0 with a stored OpenViews flag string; most tests start from it.
const char kRandomProfile[] = "[Data Sources]\nDataSource=0\n[Main]\nOpenViews=1\n";

// Receiver command ids that start with no handler; tests install handlers for all of them or check
// that they stay disabled.
const int kReceiverIds[] = {32788, 32791, 32792, 32793, 32794, 32795, 32796, 32797, 32798,
                            32799, 32800, 32801, 32802, 32804, 32810, 32811, 32812, 32813,
                            32814, 32815, 32816, 32820, 32821, 32822, 32823, 32824};

// Adds the bool of each match, so the result is the number of updates for that view and hint.
int Count(int view, int hint) {
  int n = 0;
  for (const ViewUpdate& u : RecordingView::Log()) n += u.view == view && u.hint == hint;
  return n;
}

// Record types kept in arrival order, so comparisons also check the order in which records reached
// the view.
std::vector<int> Types(int view, int hint) {
  std::vector<int> types;
  for (const ViewUpdate& u : RecordingView::Log())
    if (u.view == view && u.hint == hint) types.push_back(u.type);
  return types;
}

// A file that cannot be opened gives 0 lines.
int LineCount(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  int n = 0;
  while (std::getline(file, line)) ++n;
  return n;
}

// Confirms the data source setup dialog as OK would.
int AcceptSetup(QDialog& dialog) {
  dialog.accept();
  return dialog.result();
}

// Every item of a menu with its mnemonic letter, submenus included as items.
std::vector<std::pair<QString, QChar>> Mnemonics(QMenu* menu) {
  std::vector<std::pair<QString, QChar>> items;
  for (QAction* item : menu->actions()) {
    // Separators have no text and carry no letter, so they are left out.
    if (item->isSeparator()) continue;
    // mnemonic() returns an empty sequence when the text has no ampersand, and a null QChar then
    // marks an item without a letter.
    const QKeySequence key = QKeySequence::mnemonic(item->text());
    items.push_back(
        {item->text(), key.isEmpty() ? QChar() : QChar(static_cast<char16_t>(key[0].key()))});
  }
  return items;
}

QMenu* TopMenu(QMenuBar* bar, const QString& title) {
  // Titles are compared with their ampersands, so callers pass "&Action" and not "Action".
  for (QAction* top : bar->actions())
    if (top->text() == title) return top->menu();
  return nullptr;
}

bool MenuHasItem(QMenuBar* bar, int id) {
  // A std::function is used so that the lambda can call itself for nested submenus; an item is
  // matched by the command id held in its data.
  std::function<bool(QMenu*)> search = [&](QMenu* menu) {
    for (QAction* item : menu->actions()) {
      if (item->menu() && search(item->menu())) return true;
      if (item->data().toInt() == id) return true;
    }
    return false;
  };
  for (QAction* top : bar->actions())
    if (top->menu() && search(top->menu())) return true;
  return false;
}

// Counts the times a widget is shown.
struct ShowCounter : QObject {
  explicit ShowCounter(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    count += event->type() == QEvent::Show;
    // Returning false lets the event go on to the widget, so counting does not change what is
    // shown.
    return false;
  }
  int count = 0;
};

}  // namespace

class MainFrameTest : public QObject {
  Q_OBJECT

 private slots:
  // Registered once for the whole run; init only clears the update log.
  void initTestCase() { RegisterRecordingViews(); }
  void init() { RecordingView::Log().clear(); }

  void enableRulesFollowTheState_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("text");
    QTest::addColumn<int>("generation");
    // Expected: ready (R), R and generation 2, Velk switch, open-only, pause.
    QTest::addColumn<bool>("ready");
    QTest::addColumn<bool>("readyGen2");
    QTest::addColumn<bool>("velk");
    QTest::addColumn<bool>("openOnly");
    QTest::newRow("closed") << false << false << 1 << false << false << false << false;
    QTest::newRow("open, gen 1") << true << false << 1 << true << false << false << true;
    QTest::newRow("open, gen 2") << true << false << 2 << true << true << false << true;
    QTest::newRow("text lines") << true << true << 2 << false << false << true << true;
    QTest::newRow("closed, text") << false << true << 2 << false << false << false << false;
  }
  void enableRulesFollowTheState() {
    QFETCH(bool, open);
    QFETCH(bool, text);
    QFETCH(int, generation);
    QFETCH(bool, ready);
    QFETCH(bool, readyGen2);
    QFETCH(bool, velk);
    QFETCH(bool, openOnly);
    ShellRig rig(kRandomProfile);
    CMainFrame& frame = rig.Make();
    // Empty handlers take the missing-handler rule out of play, so the enabled states below follow
    // only the state rules.
    for (int id : kReceiverIds) frame.commandHandlers[id] = [] {};
    if (open) frame.ToggleDataSource();
    QCOMPARE(frame.dataSourceOpen(), open);
    rig.core.state.textMode = text;
    rig.core.state.RxSoftwareGeneration = generation;
    frame.UpdateCommandUI();
    // These ids need only an open source without text lines; the generation makes no difference to
    // them.
    for (int id : {32788, 32791, 32794, 32796, 32802, 32797, 32798, 32799, 32800, 32810,
                   32811, 32812, 32813, 32814, 32815, 32820, 32821, 32822, 32823, 32824})
      QVERIFY2(frame.action(id)->isEnabled() == ready, qPrintable(QString::number(id)));
    // Message rate and DGPS source also need generation 2: the "open, gen 1" row expects them off.
    QCOMPARE(frame.action(cmd::kMessageRate)->isEnabled(), readyGen2);
    QCOMPARE(frame.action(cmd::kDgpsSource)->isEnabled(), readyGen2);
    QCOMPARE(frame.action(cmd::kSwitchToVelk)->isEnabled(), velk);
    for (int id : {cmd::kSendBreak, cmd::kSynchronize, cmd::kSwitchToUser1, cmd::kPauseDisplay})
      QCOMPARE(frame.action(id)->isEnabled(), openOnly);
    QCOMPARE(frame.action(cmd::kOpenDataSource)->isChecked(), open);
    QVERIFY(frame.action(cmd::kDataSourceSetup)->isEnabled());
    // The open button image changes from 5 to 10 while the source is open.
    QCOMPARE(frame.ToolBarImage(CMainFrame::kOpenButton), open ? 10 : 5);
  }

  void commandsWithoutHandlerStayDisabled() {
    ShellRig rig(kRandomProfile);
    CMainFrame& frame = rig.Make();
    frame.ToggleDataSource();
    rig.core.state.RxSoftwareGeneration = 2;
    frame.UpdateCommandUI();
    // Even with the source open and generation 2, a command that has no handler stays disabled.
    for (int id : kReceiverIds) QVERIFY(!frame.action(id)->isEnabled());
    QVERIFY(!frame.action(cmd::kVelkProg)->isEnabled());
    bool called = false;
    frame.commandHandlers[cmd::kModeControl] = [&] { called = true; };
    // Enabled states are only worked out again by UpdateCommandUI, so the new handler shows no
    // effect until this call.
    frame.UpdateCommandUI();
    QVERIFY(frame.action(cmd::kModeControl)->isEnabled());
    frame.action(cmd::kModeControl)->trigger();
    QVERIFY(called);
  }

  void openOnlyCommandsDoNothingWhileClosed() {
    ShellRig rig(kRandomProfile);
    CMainFrame& frame = rig.Make();
    int calls = 0;
    for (int id : kReceiverIds) frame.commandHandlers[id] = [&] { ++calls; };
    // Sent through OnCommand, which skips the enabled state; the source is closed, so no handler
    // runs.
    frame.OnCommand(cmd::kModeControl);
    frame.OnCommand(cmd::kPollAlmanac);
    QCOMPARE(calls, 0);
    // A poll shows the Response view even while closed.
    frame.OnCommand(cmd::kPollSoftwareVersion);
    QCOMPARE(calls, 0);
    // The Response view frame is made and shown although the handler is not called.
    QVERIFY(frame.viewFrame(kResponseView) && !frame.viewFrame(kResponseView)->isHidden());
  }

  void user1ItemOnlyWithSwitch() {
    ShellRig plain(kRandomProfile);
    QVERIFY(!MenuHasItem(plain.Make().menuBar(), cmd::kSwitchToUser1));
    // Without user1 in the options the frame builds no menu item for kSwitchToUser1.
    MonitorOptions options;
    options.user1 = true;
    ShellRig withSwitch(kRandomProfile, options);
    QVERIFY(MenuHasItem(withSwitch.Make().menuBar(), cmd::kSwitchToUser1));
  }

  void menuTextsAndToolBar() {
    ShellRig rig(kRandomProfile);
    CMainFrame& frame = rig.Make();
    QCOMPARE(frame.action(cmd::kDataSourceSetup)->text(), QStringLiteral("&Data Source.."));
    QCOMPARE(frame.action(cmd::kDataSourceSetup)->shortcut(), QKeySequence("Ctrl+O"));
    QCOMPARE(frame.action(cmd::kCloseAll)->text(), QStringLiteral("Close A&ll"));
    QCOMPARE(frame.action(32778)->text(), QStringLiteral("D&GPS Status"));
    QCOMPARE(frame.toolBar()->actions().size(), CMainFrame::kToolBarEntries);
    QCOMPARE(frame.action(32779)->text(), QStringLiteral("Stat&istics"));
    QCOMPARE(frame.action(32780)->text(), QStringLiteral("Signal &History"));
    // A 0 marks a separator: the loop checks that each such button is a separator and that every
    // other button maps to its command id.
    const int expected[] = {57601, 32833, 0, 32771, 32772, 32773, 0,    32785,
                            32787, 32786, 0, 32788, 0,     32779, 32780};
    for (int button = 0; button < CMainFrame::kToolBarEntries; ++button) {
      QCOMPARE(CMainFrame::ToolBarCommand(button), expected[button]);
      QCOMPARE(frame.toolBar()->actions()[button]->isSeparator(), expected[button] == 0);
    }
    QCOMPARE(frame.ToolBarImage(CMainFrame::kOpenButton), 5);
    QCOMPARE(frame.ToolBarImage(CMainFrame::kPauseButton), 6);
    // Toolbar images are looked up by button index as well as by the named constants.
    QCOMPARE(frame.ToolBarImage(13), 11);
    QCOMPARE(frame.ToolBarImage(14), 12);
  }

  void toggleViewHidesAndShowsTheSameFrame() {
    ShellRig rig("[Data Sources]\nDataSource=0\n");
    CMainFrame& frame = rig.Make();
    QVERIFY(!frame.document());
    frame.OnCommand(32772);  // Tracking, index 1
    QVERIFY(frame.document());
    CViewFrame* tracking = frame.viewFrame(1);
    QVERIFY(tracking && !tracking->isHidden());
    // One character per view: setting index 1 gives "0100000000".
    QCOMPARE(frame.openViews(), std::string("0100000000"));
    // The profile keeps a longer form, "01" followed by 97 zeros, 99 characters in all.
    QCOMPARE(rig.profile.GetText("Main", "OpenViews", ""), "01" + std::string(97, '0'));
    QVERIFY(frame.action(32772)->isChecked());

    tracking->close();  // the close box
    // Closing only hides the frame: the same object is kept and shown again by the next toggle.
    QCOMPARE(frame.viewFrame(1), tracking);
    QVERIFY(tracking->isHidden());
    QVERIFY(!frame.action(32772)->isChecked());
    QCOMPARE(frame.openViews(), std::string("0000000000"));

    frame.OnCommand(32772);
    QCOMPARE(frame.viewFrame(1), tracking);
    QVERIFY(!tracking->isHidden());
    QCOMPARE(frame.openViews(), std::string("0100000000"));
  }

  void closeAllHidesVisibleAndShowsHidden() {
    ShellRig rig(kRandomProfile);
    CMainFrame& frame = rig.Make();
    // Disabled while no view frame exists.
    QVERIFY(!frame.action(cmd::kCloseAll)->isEnabled());
    frame.ToggleView(0, false);
    frame.ToggleView(1, false);
    frame.ToggleView(1, false);  // hidden earlier
    QVERIFY(frame.action(cmd::kCloseAll)->isEnabled());
    // Close All reverses each frame: view 0 was visible and is hidden, view 1 was hidden and is
    // shown.
    frame.OnCommand(cmd::kCloseAll);
    QVERIFY(frame.viewFrame(0)->isHidden());
    QVERIFY(!frame.viewFrame(1)->isHidden());
    QCOMPARE(frame.openViews(), std::string("0100000000"));
  }

  void textLinesSwitchTheLayout() {
    ShellRig rig("[Data Sources]\nDataSource=0\n[Main]\nOpenViews=10011\n");
    CMainFrame& frame = rig.Make();
    rig.onDialog = [](QDialog& dialog) {
      dialog.accept();
      return dialog.result();
    };
    // Accepting the setup makes a document whose views follow the stored flags; "10011" is padded
    // to ten characters.
    QVERIFY(frame.OnDataSourceSetup());
    QCOMPARE(frame.openViews(), std::string("1001100000"));
    rig.services.PostToMainFrame(kTextDataArrived);
    QVERIFY(frame.viewFrame(kNavigationView) && !frame.viewFrame(kNavigationView)->isHidden());
    QCoreApplication::sendPostedEvents(&frame);  // the posted message arrives
    QVERIFY(frame.viewFrame(kNavigationView)->isHidden());
    QVERIFY(!frame.viewFrame(kDevelopmentView)->isHidden());
    QVERIFY(!frame.viewFrame(kSignalView)->isHidden());
    // Of the stored flags only the fourth is cleared, matching the navigation view hidden above.
    QCOMPARE(frame.openViews(), std::string("1000100000"));
    // The development view is made the active window after the switch.
    QCOMPARE(frame.mdiArea()->activeSubWindow(), frame.viewFrame(kDevelopmentView));
  }

  void aRepeatedSwitchLeavesAnUnchangedLayoutAlone() {
    ShellRig rig("[Data Sources]\nDataSource=0\n[Main]\nOpenViews=10011\n");
    CMainFrame& frame = rig.Make();
    rig.onDialog = AcceptSetup;
    QVERIFY(frame.OnDataSourceSetup());
    rig.services.PostToMainFrame(kTextDataArrived);
    QCoreApplication::sendPostedEvents(&frame);
    frame.show();  // hidden widgets get no show events
    // Installed after the first switch, so only shows caused by later switches are counted.
    ShowCounter shows(frame.viewFrame(kSignalView));

    rig.services.PostToMainFrame(kTextDataArrived);
    QCoreApplication::sendPostedEvents(&frame);
    // The layout was already in place, so the second switch shows nothing again and keeps the
    // development view active.
    QCOMPARE(shows.count, 0);
    QCOMPARE(frame.mdiArea()->activeSubWindow(), frame.viewFrame(kDevelopmentView));

    // The user brought another view forward: the next switch arranges them again.
    frame.mdiArea()->setActiveSubWindow(frame.viewFrame(kSignalView));
    QCOMPARE(frame.mdiArea()->activeSubWindow(), frame.viewFrame(kSignalView));
    rig.services.PostToMainFrame(kTextDataArrived);
    QCoreApplication::sendPostedEvents(&frame);
    // Activating another view counts as a change, so the next switch shows the signal view once
    // and makes the development view active again.
    QCOMPARE(shows.count, 1);
    QCOMPARE(frame.mdiArea()->activeSubWindow(), frame.viewFrame(kDevelopmentView));
    QCOMPARE(frame.openViews(), std::string("1000100000"));
  }

  void randomDataReachesTheViews() {
    ShellRig rig(kRandomProfile);
    CMainFrame& frame = rig.Make();
    frame.ToggleView(kSignalView, false);
    frame.ToggleView(kMapView, false);
    frame.ToggleDataSource();
    QVERIFY(frame.dataSourceOpen());
    // Opening starts one platform timer, stored with the value 1000.
    QCOMPARE(rig.platform.running.size(), size_t(1));
    QCOMPARE(rig.platform.running.begin()->second, 1000);
    QCOMPARE(Types(kSignalView, kHintSourceOpening).size(), size_t(1));

    rig.TickAll();
    // One tick: tracker, navigation, text and raw track, to every view.
    QCOMPARE(Types(kSignalView, kHintNewRecord), (std::vector<int>{4, 2, 255, 5}));
    QCOMPARE(Types(kMapView, kHintNewRecord), (std::vector<int>{4, 2, 255, 5}));
    // Entry 2 of the log is checked for channel count 12 and time of week 60.
    QCOMPARE(RecordingView::Log()[2].channels, 12);
    QCOMPARE(RecordingView::Log()[2].tow, 60u);

    // The log is cleared before every tick, so after the loop it holds only tick 21: four records,
    // the first of type 4 with 8 channels.
    for (int tick = 2; tick <= 21; ++tick) {
      RecordingView::Log().clear();
      rig.TickAll();
    }
    QCOMPARE(Count(kSignalView, kHintNewRecord), 4);
    QCOMPARE(RecordingView::Log().front().type, 4);
    QCOMPARE(RecordingView::Log().front().channels, 8);

    // Closed: a late tick stops its timer instead of reaching the source.
    frame.ToggleDataSource();
    QVERIFY(!frame.dataSourceOpen());
    // Closing the source leaves no platform timer running.
    QVERIFY(rig.platform.running.empty());
  }

  void pausedDisplayKeepsLogging() {
    ShellRig rig(kRandomProfile);
    CMainFrame& frame = rig.Make();
    frame.ToggleView(kSignalView, false);
    frame.ToggleDataSource();
    // What an empty log holds: its opening and closing lines.
    const std::string emptyPath = rig.dir.File("empty.gps");
    // Opened and closed without records, so its line count is what opening and closing alone
    // write.
    QVERIFY(rig.core.log.OpenPath(emptyPath, true));
    rig.core.log.Close();
    const std::string logPath = rig.dir.File("paused.gps");
    QVERIFY(rig.core.log.OpenPath(logPath, true));
    frame.OnCommand(cmd::kPauseDisplay);
    QVERIFY(frame.paused());
    QVERIFY(frame.action(cmd::kPauseDisplay)->isChecked());

    RecordingView::Log().clear();
    rig.TickAll();
    // While paused, a tick sends no new records to the views.
    QCOMPARE(Count(kSignalView, kHintNewRecord), 0);

    // Data activity blinks the pause button while paused.
    rig.services.PostToMainFrame(kDataActivity);
    QCoreApplication::sendPostedEvents(&frame);
    // Each data activity message while paused toggles the pause button image between 9 and 6; only
    // the first one is posted and needs sendPostedEvents.
    QCOMPARE(frame.ToolBarImage(CMainFrame::kPauseButton), 9);
    frame.OnWindowMessage(kDataActivity);
    QCOMPARE(frame.ToolBarImage(CMainFrame::kPauseButton), 6);
    frame.OnWindowMessage(kDataActivity);
    QCOMPARE(frame.ToolBarImage(CMainFrame::kPauseButton), 9);

    frame.OnCommand(cmd::kPauseDisplay);
    QVERIFY(!frame.paused());
    QCOMPARE(frame.ToolBarImage(CMainFrame::kPauseButton), 6);
    frame.OnWindowMessage(kDataActivity);
    // Without the pause, activity leaves the image at 6.
    QCOMPARE(frame.ToolBarImage(CMainFrame::kPauseButton), 6);
    rig.TickAll();
    QCOMPARE(Count(kSignalView, kHintNewRecord), 4);
    rig.core.log.Close();
    // The navigation record of each tick was logged, paused or not.
    QCOMPARE(LineCount(logPath), LineCount(emptyPath) + 2);
  }

  void closingWhileLoggingAsks_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("logOpen");
    // Yes closes the source and the log, No closes the source but keeps logging, and Cancel leaves
    // both open and the display still paused.
    QTest::newRow("yes closes the log") << int(kAnswerYes) << true << false;
    QTest::newRow("no keeps logging") << int(kAnswerNo) << true << true;
    QTest::newRow("cancel keeps it open") << int(kAnswerCancel) << false << true;
  }
  void closingWhileLoggingAsks() {
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, logOpen);
    ShellRig rig(kRandomProfile);
    CMainFrame& frame = rig.Make();
    frame.ToggleView(kSignalView, false);
    frame.ToggleDataSource();
    frame.OnCommand(cmd::kPauseDisplay);
    QVERIFY(rig.core.log.OpenPath(rig.dir.File("close.gps"), true));
    rig.answer = answer;
    // The command closes an open source, and with a log open it first asks once, with a
    // Yes/No/Cancel question box.
    frame.OnCommand(cmd::kOpenDataSource);
    QCOMPARE(rig.boxes.size(), size_t(1));
    QCOMPARE(rig.boxes[0].text,
             std::string("You are currently logging data.  Do you wish to close the log file?"));
    QCOMPARE(rig.boxes[0].style, kBoxYesNoCancel | kBoxIconQuestion);
    QCOMPARE(frame.dataSourceOpen(), !closed);
    QCOMPARE(frame.paused(), !closed);
    QCOMPARE(rig.core.log.IsOpen(), logOpen);
    QCOMPARE(frame.ToolBarImage(CMainFrame::kOpenButton), closed ? 5 : 10);
  }

  void endOfSourceAndDocumentCloseEndTheOpenState() {
    ShellRig rig(kRandomProfile);
    CMainFrame& frame = rig.Make();
    frame.ToggleView(kSignalView, false);
    frame.ToggleDataSource();
    // Sent, not posted, so it acts at once with no sendPostedEvents call.
    rig.services.SendToMainFrame(kMeasuredSourceEnded);
    QVERIFY(!frame.dataSourceOpen());

    frame.ToggleDataSource();
    QVERIFY(frame.dataSourceOpen());
    // Closing the document also ends the open state, removes its view frames and stops every
    // platform timer.
    frame.CloseDocument();
    QVERIFY(!frame.dataSourceOpen());
    QVERIFY(!frame.document());
    QVERIFY(!frame.viewFrame(kSignalView));
    QVERIFY(rig.platform.running.empty());
  }

  void collectionCompleteGoesToTheHook() {
    ShellRig rig(kRandomProfile);
    CMainFrame& frame = rig.Make();
    // No hook is set, so the message is dropped without error.
    frame.OnWindowMessage(kAlmanacComplete);  // no hook yet: nothing happens
    std::vector<int> seen;
    frame.collectionComplete = [&](int message) { seen.push_back(message); };
    rig.services.PostToMainFrame(kAlmanacComplete);
    rig.services.PostToMainFrame(kEphemerisComplete);
    // Both messages were only posted; the hook sees nothing until they are delivered.
    QVERIFY(seen.empty());
    QCoreApplication::sendPostedEvents(&frame);
    // Delivered in the order they were posted.
    QCOMPARE(seen, (std::vector<int>{kAlmanacComplete, kEphemerisComplete}));
  }

  void velkProgRefusedWhileOpen() {
    ShellRig rig(kRandomProfile);
    CMainFrame& frame = rig.Make();
    int runs = 0;
    frame.commandHandlers[cmd::kVelkProg] = [&] { ++runs; };
    // With the source closed the handler runs directly.
    frame.OnCommand(cmd::kVelkProg);
    QCOMPARE(runs, 1);
    frame.ToggleView(kSignalView, false);
    frame.ToggleDataSource();
    frame.OnCommand(cmd::kVelkProg);
    QCOMPARE(runs, 1);
    // While the source is open the handler is not called, and a message box says why.
    QCOMPARE(rig.boxes.back().text, std::string("Remove connection before launching VelkProg."));
  }

  void replaySpeedIsStored() {
    ShellRig rig(kRandomProfile);
    CMainFrame& frame = rig.Make();
    // Each speed item writes its value under "File Data", "Replay Speed"; Max is stored as 0, and
    // only the chosen item is checked.
    frame.action(cmd::kReplaySpeed100)->trigger();
    QCOMPARE(rig.profile.GetInt("File Data", "Replay Speed", -1), 100);
    QVERIFY(frame.action(cmd::kReplaySpeed100)->isChecked());
    QVERIFY(!frame.action(cmd::kReplaySpeed1)->isChecked());
    frame.action(cmd::kReplaySpeedMax)->trigger();
    QCOMPARE(rig.profile.GetInt("File Data", "Replay Speed", -1), 0);
    QVERIFY(frame.action(cmd::kReplaySpeedMax)->isChecked());
  }

  void placementRoundTrip() {
    ShellRig rig(kRandomProfile);
    {
      CMainFrame& frame = rig.Make();
      frame.setGeometry(QRect(40, 50, 640, 480));
      frame.SavePlacement();
    }
    QCOMPARE(rig.profile.GetText("Main", "WplNormalL", ""), std::string("40"));
    // Right edge is left plus width: 40 + 640 = 680.
    QCOMPARE(rig.profile.GetText("Main", "WplNormalR", ""), std::string("680"));
    // A normal window is stored with show command 1.
    QCOMPARE(rig.profile.GetInt("Main", "WplShowCmd", 0), 1);
    QVERIFY(rig.profile.GetInt("Main", "WplLength", 0) > 0);
    rig.frame.reset();
    // A stored 3 is restored as a normal window with the saved rectangle, and RestorePlacement
    // returns 1.
    rig.profile.WriteText("Main", "WplShowCmd", "3");
    CMainFrame& again = rig.Make();
    QCOMPARE(again.RestorePlacement(), 1);  // maximised comes back normal
    QCOMPARE(again.geometry(), QRect(40, 50, 640, 480));
  }

  void noPlacementKeepsTheDefault() {
    ShellRig rig(kRandomProfile);
    CMainFrame& frame = rig.Make();
    const QRect before = frame.geometry();
    // With no stored placement, 0 is returned and the geometry stays as it was.
    QCOMPARE(frame.RestorePlacement(), 0);
    QCOMPARE(frame.geometry(), before);
  }

  // Each view keeps its own placement: across a new document from the data source setup
  // and across a restart, under the view's own key.
  void viewPlacementSurvivesNewDocumentAndRestart_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("key");
    // Profile section names in view index order; kViewCount rows are made, one for each name.
    const char* keys[] = {"SignalView",     "RadarView",        "MapView",   "NavMsgView",
                          "DebugDataView",  "QueryView",        "ErrorView", "DGPSStatusView",
                          "StatisticsView", "SignalHistoryView"};
    for (int index = 0; index < kViewCount; ++index)
      QTest::newRow(keys[index]) << index << QString(keys[index]);
  }
  void viewPlacementSurvivesNewDocumentAndRestart() {
    QFETCH(int, index);
    QFETCH(QString, key);
    const std::string section = key.toStdString();
    ShellRig rig(kRandomProfile);
    rig.onDialog = AcceptSetup;
    // Each row gets its own rectangle: index 2 gives (80, 50, 330, 210).
    const QRect placed(60 + 10 * index, 40 + 5 * index, 330, 210);
    const QRect other(5, 5, 250, 170);  // another view, moved elsewhere
    // Wraps round, so the last index pairs with view 0.
    const int neighbour = (index + 1) % kViewCount;
    {
      CMainFrame& frame = rig.Make();
      frame.resize(1024, 768);
      frame.show();
      frame.ToggleView(index, false);
      frame.ToggleView(neighbour, false);
      frame.viewFrame(index)->setGeometry(placed);
      frame.viewFrame(neighbour)->setGeometry(other);
      // The new document builds new frames, which must take both stored rectangles, the moved
      // neighbour's as well.
      QVERIFY(frame.OnDataSourceSetup());  // a new document, new frames
      QVERIFY(frame.viewFrame(index) && !frame.viewFrame(index)->isHidden());
      QCOMPARE(frame.viewFrame(index)->geometry(), placed);
      QCOMPARE(frame.viewFrame(neighbour)->geometry(), other);
      QCOMPARE(rig.profile.GetText(section, "WplNormalL", ""), std::to_string(placed.left()));
      // Bottom is stored as top plus height: for index 0, 40 + 210 = 250.
      QCOMPARE(rig.profile.GetText(section, "WplNormalB", ""),
               std::to_string(placed.top() + placed.height()));
      QCOMPARE(rig.profile.GetInt(section, "WplShowCmd", 0), 1);
      // Moved after the setup saved it, so the restart only finds this rectangle if closing the
      // frame saves it again.
      const QRect moved = placed.translated(7, 3);
      frame.viewFrame(index)->setGeometry(moved);
      frame.close();  // exit: the document and its frames go
    }
    rig.frame.reset();
    CMainFrame& again = rig.Make();
    again.resize(1024, 768);
    again.show();
    QVERIFY(again.OnDataSourceSetup());
    QVERIFY(again.viewFrame(index));
    QCOMPARE(again.viewFrame(index)->geometry(), placed.translated(7, 3));
  }

  // Hidden and shown again, a view comes back where it was, not where it was last saved.
  void hiddenViewComesBackWhereItWas() {
    ShellRig rig(kRandomProfile);
    CMainFrame& frame = rig.Make();
    frame.resize(800, 600);
    frame.show();
    frame.ToggleView(kMapView, false);
    const QRect first(20, 30, 300, 200);
    frame.viewFrame(kMapView)->setGeometry(first);
    // Hidden and shown again, the frame keeps its own geometry instead of reloading one.
    frame.ToggleView(kMapView, false);
    frame.ToggleView(kMapView, false);
    QCOMPARE(frame.viewFrame(kMapView)->geometry(), first);
    const QRect second(90, 10, 280, 220);
    frame.viewFrame(kMapView)->setGeometry(second);
    frame.ToggleView(kMapView, false);
    frame.ToggleView(kMapView, true);
    QCOMPARE(frame.viewFrame(kMapView)->geometry(), second);
  }

  // A maximised view comes back maximised, and its normal size is not lost on the way.
  void maximisedViewKeepsItsNormalSize() {
    ShellRig rig(kRandomProfile);
    rig.onDialog = AcceptSetup;
    CMainFrame& frame = rig.Make();
    frame.resize(800, 600);
    frame.show();
    frame.ToggleView(kTrackingView, false);
    const QRect normal(30, 20, 310, 260);
    frame.viewFrame(kTrackingView)->setGeometry(normal);
    frame.viewFrame(kTrackingView)->showMaximized();
    QVERIFY(frame.OnDataSourceSetup());
    // Saving a maximised view stores show command 3, under the RadarView section for
    // kTrackingView.
    QCOMPARE(rig.profile.GetInt("RadarView", "WplShowCmd", 0), 3);
    // The normal rectangle is still saved while maximised: 30 + 310 = 340.
    QCOMPARE(rig.profile.GetInt("RadarView", "WplNormalR", 0), normal.left() + normal.width());
    QVERIFY(frame.viewFrame(kTrackingView)->isMaximized());
    frame.viewFrame(kTrackingView)->showNormal();
    // Going back to normal restores the rectangle set before maximising.
    QCOMPARE(frame.viewFrame(kTrackingView)->geometry(), normal);
  }

  // A placement stored with a larger window still leaves the view's title bar in reach.
  void viewStoredOutsideTheAreaIsBroughtIn() {
    // The stored rectangle starts at 3000, 2000 and is 400 by 300, well outside an 800 by 600
    // frame.
    ShellRig rig(std::string(kRandomProfile) +
                 "[MapView]\nWplLength=44\nWplShowCmd=1\nWplNormalL=3000\nWplNormalT=2000\n"
                 "WplNormalR=3400\nWplNormalB=2300\n");
    CMainFrame& frame = rig.Make();
    frame.resize(800, 600);
    frame.show();
    frame.ToggleView(kMapView, false);
    const QRect rect = frame.viewFrame(kMapView)->geometry();
    // The size is kept; only the position is moved, so that the top-left corner lies inside the
    // area's viewport.
    QCOMPARE(rect.size(), QSize(400, 300));
    QVERIFY(frame.mdiArea()->viewport()->rect().contains(rect.topLeft()));
  }

  // The source is closed under the log question when its document is replaced (Ctrl+O,
  // OK) or it ended; Cancel then only keeps the log, and every item shows it closed.
  void sourceGoneClosesWhateverTheLogAnswer_data() {
    QTest::addColumn<bool>("newDocument");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("logOpen");
    for (bool newDocument : {true, false}) {
      const char* how = newDocument ? "data source setup" : "end of source";
      // Each cause of losing the source is paired with each answer; only Yes closes the log.
      QTest::addRow("%s, cancel", how) << newDocument << int(kAnswerCancel) << true;
      QTest::addRow("%s, no", how) << newDocument << int(kAnswerNo) << true;
      QTest::addRow("%s, yes", how) << newDocument << int(kAnswerYes) << false;
    }
  }
  void sourceGoneClosesWhateverTheLogAnswer() {
    QFETCH(bool, newDocument);
    QFETCH(int, answer);
    QFETCH(bool, logOpen);
    ShellRig rig(kRandomProfile);
    CMainFrame& frame = rig.MakeWired();
    rig.onDialog = AcceptSetup;
    frame.ToggleView(kSignalView, false);
    frame.ToggleDataSource();
    frame.TogglePause();
    QVERIFY(rig.core.log.OpenPath(rig.dir.File("gone.gps"), true));
    rig.core.state.RxSoftwareGeneration = 2;
    frame.UpdateCommandUI();
    QVERIFY(frame.action(cmd::kOpenDataSource)->isChecked());
    rig.answer = answer;
    if (newDocument) {
      QVERIFY(frame.OnDataSourceSetup());
    } else {
      rig.services.SendToMainFrame(kMeasuredSourceEnded);
    }
    // The log question is asked once, whichever way the source went.
    QCOMPARE(rig.boxes.size(), size_t(1));
    QVERIFY(!frame.dataSourceOpen());
    QVERIFY(!frame.paused());
    QCOMPARE(rig.core.log.IsOpen(), logOpen);
    QVERIFY(!frame.action(cmd::kOpenDataSource)->isChecked());
    QVERIFY(!frame.action(cmd::kPauseDisplay)->isEnabled());
    QCOMPARE(frame.ToolBarImage(CMainFrame::kOpenButton), 5);
    // The toolbar copy of the open button is unchecked as well as the menu item.
    QVERIFY(!frame.toolBar()->actions().at(CMainFrame::kOpenButton)->isChecked());
    for (int id : kReceiverIds)
      QVERIFY2(!frame.action(id)->isEnabled(), qPrintable(QString::number(id)));
    rig.core.log.Close();
  }

  // Ctrl+N brings up the data source setup, whose OK makes the new document.
  void ctrlNOffersANewDocument() {
    ShellRig rig(kRandomProfile);
    CMainFrame& frame = rig.Make();
    rig.onDialog = AcceptSetup;
    frame.show();
    frame.activateWindow();
    // The shortcut only reaches an active window, so the test waits for activation before pressing
    // Ctrl+N.
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    QTest::keyClick(&frame, Qt::Key_N, Qt::ControlModifier);
    // rig.dialogs records the titles of the dialogs shown; only the setup dialog appears.
    QCOMPARE(rig.dialogs, std::vector<std::string>{"Data Source Setup"});
    QVERIFY(frame.document());
    QVERIFY(frame.viewFrame(kSignalView));
  }

  // Within each menu every item has its own letter, but for the one pair the names bring
  // ("Open &Data Source", "Set &DozeCycle Parameters..."), where the letter only moves
  // between the two and starts neither.
  void mnemonicsAreFree() {
    ShellRig rig(kRandomProfile, MonitorOptions{});
    CMainFrame& frame = rig.MakeWired();
    std::function<void(QMenu*)> check = [&](QMenu* menu) {
      std::map<QChar, QStringList> byLetter;
      for (const auto& [text, letter] : Mnemonics(menu)) {
        // Items of this submenu are skipped.
        if (menu->title() == "Replay &Speed") continue;  // 1x, 10x, ...
        QVERIFY2(!letter.isNull(), qPrintable(text));
        // Letters are compared upper-cased, so "D" and "d" count as the same letter.
        byLetter[letter.toUpper()] << text;
      }
      for (const auto& [letter, texts] : byLetter) {
        if (texts.size() == 1) continue;
        // Only this pair may share a letter.
        QCOMPARE(texts, (QStringList{"Open &Data Source", "Set &DozeCycle Parameters..."}));
      }
      // Submenus are checked in turn, each with its own set of letters.
      for (QAction* item : menu->actions())
        if (item->menu()) check(item->menu());
    };
    for (QAction* top : frame.menuBar()->actions()) check(top->menu());
  }

  // The shared letter only moves the selection between the two items that carry it; it
  // starts neither, with the source closed or open.
  void sharedLetterOnlySelects_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<QStringList>("selected");  // after each press of D
    // Closed, the first press selects Open Data Source and the second leaves no active item; open,
    // the second press moves to the DozeCycle item.
    QTest::newRow("closed") << false << QStringList{"Open &Data Source", ""};
    QTest::newRow("open") << true
                          << QStringList{"Open &Data Source", "Set &DozeCycle Parameters..."};
  }
  void sharedLetterOnlySelects() {
    QFETCH(bool, open);
    QFETCH(QStringList, selected);
    ShellRig rig(kRandomProfile);
    CMainFrame& frame = rig.MakeWired();
    frame.show();
    if (open) {
      frame.ToggleView(kSignalView, false);
      frame.ToggleDataSource();
    }
    QMenu* action = TopMenu(frame.menuBar(), "&Action");
    QVERIFY(action);
    action->popup(QPoint(0, 0));
    // The menu must be shown before it can take key presses.
    QVERIFY(QTest::qWaitForWindowExposed(action));
    for (const QString& expected : selected) {
      QTest::keyClick(action, Qt::Key_D);
      QVERIFY(action->isVisible());
      QCOMPARE(action->activeAction() ? action->activeAction()->text() : QString(), expected);
      // The source state is unchanged and no dialog has appeared, so a press only moves the
      // selection and never runs an item.
      QCOMPARE(frame.dataSourceOpen(), open);
      QVERIFY(rig.dialogs.empty());
    }
    // Hidden so that the popup does not stay shown after the test.
    action->hide();
  }
};

QTEST_MAIN(MainFrameTest)
#include "main_frame_test.moc"
