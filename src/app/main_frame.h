// The program's one top-level window: the views in an MDI area, the menus and tool
// bar, the data-source state (open, paused), the open-views record and the private
// window messages of the data path.
#pragma once

#include <QBasicTimer>
#include <QMainWindow>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/deferred_save.h"
#include "app/doc_template_list.h"

class AppServices;
class CFeedDoc;
class CLinkIndicator;
class CViewFrame;
class Clock;
class Profile;
class ProgramCore;
class QAction;
class QDialog;
class QMdiArea;
class QMenu;
class QToolBar;
class TimerTable;
struct MonitorOptions;

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int kToolBarEntries = 15;
  static constexpr int kOpenButton = 7;
  static constexpr int kPauseButton = 8;
  // User choices of views reach the settings file at most this often.
  static constexpr int kViewsSaveMs = 1000;
  static constexpr int kHousekeepingMs = 250;
  static constexpr int kLinkRefreshMs = 1000;

  CMainFrame(ProgramCore& core, Profile& profile, TimerTable& timers, AppServices& services,
             const Clock& clock, const MonitorOptions& options, QWidget* parent = nullptr);
  ~CMainFrame() override;

  // Receiver command dialogs and senders, set by their owners; an item without a
  // handler stays disabled.
  std::map<int, std::function<void()>> commandHandlers;
  // Called with 1039 or 1040 when an almanac or ephemeris collection is complete.
  std::function<void(int message)> collectionComplete;
  // Whether raw data is being recorded: the check mark of "Record Ra&w Data...", which
  // is enabled while the measured feed reads an open serial port or while recording.
  std::function<bool()> rawRecording;
  // Called each time the data source has been closed.
  std::function<void()> dataSourceClosed;
  // Runs a modal dialog; tests replace it to drive dialogs without a user.
  std::function<int(QDialog&)> execDialog;
  int ExecDialog(QDialog& dialog);

  // A menu or tool bar command by id.
  void OnCommand(int id);
  // The private window messages (1028, 1030, 1033, 1034, 1039, 1040, 1041).
  intptr_t OnWindowMessage(int message, intptr_t wparam = 0, intptr_t lparam = 0);
  // Applies the enable and check rules to every item.
  void UpdateCommandUI();

  // Data source setup (Ctrl+O); true when confirmed.
  bool OnDataSourceSetup();
  // A view toggle the user asked for, directly or through a command: remembered in
  // "OpenViews".
  void ToggleView(int index, bool force);
  // The frame's own periodic work (every kHousekeepingMs on a Qt timer): the deferred
  // save of the open views and, once a second, the link indicator.
  void OnHousekeepingTick();
  void ToggleDataSource();
  // The closing half of the toggle. `sourceGone`: the source ended or its document
  // closed already, so the source is closed whatever the answer about the log.
  void CloseDataSource(bool sourceGone);
  // Every visible view in a staircase from the top-left corner, each at a usable size.
  void CascadeViews();
  // The visible views side by side in rows at their own sizes, the window resized to
  // hold them (within the screen). Returns the area the views need.
  QSize ShowViewsWhole();
  void TogglePause();
  void ToggleLog();
  void CloseAllViews();
  void CreateDocument();
  void CloseDocument();

  // Restores "Main" placement once; returns the show state to use (1 normal,
  // 2 minimised), 0 when nothing was stored.
  int RestorePlacement();
  void SavePlacement();

  CFeedDoc* document() const { return document_.get(); }
  CViewFrame* viewFrame(int index) const;
  QMdiArea* mdiArea() const { return mdi_; }
  QAction* action(int id) const;
  QToolBar* toolBar() const { return toolBar_; }
  CLinkIndicator* linkIndicator() const { return linkIndicator_; }
  int ToolBarImage(int button) const { return toolBarImages_[button]; }
  // The command id of a tool bar entry, 0 for a separator.
  static int ToolBarCommand(int button);
  bool dataSourceOpen() const { return dataSourceOpen_ != 0; }
  bool paused() const { return paused_ != 0; }
  bool textLineMode() const;
  // The data source is open and the measured feed reads an open serial port.
  bool SerialSourceOpen() const;
  const std::string& openViews() const { return openViews_; }
  // The views as the user last chose them: what "OpenViews" holds, or will hold once
  // the deferred save has run.
  const std::string& userViews() const { return userViews_; }
  bool setupDialogShown() const { return setupDialogShown_; }

 protected:
  void timerEvent(QTimerEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildMenus();
  void BuildToolBar();
  QAction* AddItem(QMenu* menu, int id, const QString& text, bool checkable = false);
  void RunReceiverCommand(int id);
  void SetToolBarImage(int button, int image);
  // `userChoice` false: the program rearranges the views by itself, which the settings
  // file does not remember.
  void ToggleViewAs(int index, bool force, bool userChoice);
  void TextLineTransition();
  // The open views, their stacking order, window states and the active one: a switch that
  // finds the area as the previous switch left it has nothing to do.
  std::vector<std::pair<const QWidget*, int>> ViewArrangement() const;
  void RefreshLinkIndicator();
  void SaveOpenViews();
  void DestroyFrames();
  bool AnyFrame() const;
  bool HasHandler(int id) const;

  ProgramCore& core_;
  Profile& profile_;
  TimerTable& timers_;
  AppServices& services_;
  const Clock& clock_;
  const MonitorOptions& options_;

  QMdiArea* mdi_;
  ViewFrameArray frames_{};
  DocTemplateList templates_;
  QToolBar* toolBar_ = nullptr;
  CLinkIndicator* linkIndicator_ = nullptr;
  uint64_t linkRefreshMs_ = 0;
  std::map<int, QAction*> actions_;
  std::array<int, kToolBarEntries> toolBarImages_{};

  int dataSourceOpen_ = 0;
  int paused_ = 0;
  std::unique_ptr<CFeedDoc> document_;
  std::string openViews_;
  std::string userViews_;
  std::vector<std::pair<const QWidget*, int>> arrangementAfterSwitch_;
  DeferredSave viewsSave_;
  QBasicTimer housekeeping_;
  bool setupDialogShown_ = false;
  bool placementRestored_ = false;
  bool placementSaved_ = false;
};
