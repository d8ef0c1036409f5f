/*
 * Turns the main frame's command ids into handlers. Each handler finds the document's measured
 * feed, runs a dialog where one is needed and passes the result to ReceiverCommands,
 * LinkProcedures or CollectionFiles. Those helpers are built fresh on each call from the feed, the
 * shared context and the clock. Install must run with the frame before any handler fires, since
 * the handlers reach the frame only through frame_. The raw recorder is shared state: handlers
 * that may replace the serial source point it at the feed again afterwards, and closing the source
 * or destroying this object stops it.
 */
#include "app/command_wiring.h"

#include <QDialog>

#include "app/collection_file_dialogs.h"
#include "app/command_ids.h"
#include "app/dgps_mode_dialog.h"
#include "app/dgps_source_dialog.h"
#include "app/dop_mask_dialog.h"
#include "app/doze_cycle_dialog.h"
#include "app/elevation_mask_dialog.h"
#include "app/log_settings_dialog.h"
#include "app/main_frame.h"
#include "app/message_rate_dialog.h"
#include "app/monitor_options.h"
#include "app/nav_mode_dialog.h"
#include "app/nmea_select_dialog.h"
#include "app/operating_mode_dialog.h"
#include "app/power_mask_dialog.h"
#include "app/receiver_init_dialog.h"
#include "app/serial_port_dialog.h"
#include "app/static_nav_dialog.h"
#include "app/uart_config_dialog.h"
#include "app/velk_prog_dialog.h"
#include "feeds/collection_files.h"
#include "feeds/feed_doc.h"
#include "feeds/link_procedures.h"
#include "feeds/program_core.h"
#include "feeds/receiver_commands.h"
#include "platform/app_services.h"
#include "platform/posix_serial_port.h"
#include "upload/flash_transfer.h"

const char CommandWiring::kRawFileTitle[] = "Specify a Name for the Raw Data File";
const char CommandWiring::kRawFileFilter[] = "Raw Data Files (*.bin)|*.bin|All Files (*.*)|*.*||";
const char CommandWiring::kRawFileDefault[] = "corvane.bin";
const char CommandWiring::kRawWriteFailed[] = "Raw data could not be written to:\n\n";

CommandWiring::CommandWiring(ProgramCore& core, Profile& profile, AppServices& services,
                             const MonitorOptions& options, const Clock& clock)
    : core_(core),
      profile_(profile),
      services_(services),
      options_(options),
      clock_(clock),
      spareFeed_(core.context) {}

// Clears the log's dialog hook first, so the log can no longer call into this object once it is
// gone; then stops any recording.
CommandWiring::~CommandWiring() {
  core_.log.settingsDialog = nullptr;
  recorder_.Stop();
}

// Null when Install has not run or when the frame has no document; every caller treats null as "do
// nothing".
CMeasuredFeed* CommandWiring::Feed() {
  CFeedDoc* document = frame_ ? frame_->document() : nullptr;
  return document ? &document->measuredFeed() : nullptr;
}

// True only for Accepted, so a rejected dialog or any other result counts as cancel.
bool CommandWiring::Exec(QDialog& dialog) {
  return frame_->ExecDialog(dialog) == QDialog::Accepted;
}

// Built anew on every call, so no sender object is kept from one command to the next.
ReceiverCommands CommandWiring::Commands(CMeasuredFeed& feed) {
  return ReceiverCommands(feed, core_.context, clock_);
}

LinkProcedures CommandWiring::Link(CMeasuredFeed& feed) {
  return LinkProcedures(feed, core_.context, clock_);
}

// The dialog is built from the forwarded arguments. Send receives dialog.value() only when Exec
// reports acceptance; a cancelled dialog sends nothing.
template <typename Dialog, typename Send, typename... Args>
void CommandWiring::SendFromDialog(Send send, Args&&... args) {
  Dialog dialog(std::forward<Args>(args)...);
  if (Exec(dialog)) send(dialog.value());
}

// The checks run in order: a feed must exist, then the commands must report Ready, and only then
// does body run. Checking before body means no dialog opens when nothing could be sent. Feed() is
// read again afterwards because body may have swapped the source.
template <typename Body>
void CommandWiring::Add(int id, Body body) {
  frame_->commandHandlers[id] = [this, body] {
    CMeasuredFeed* feed = Feed();
    if (!feed) return;
    // Nothing would be sent: no dialog either.
    if (!Commands(*feed).Ready()) return;
    body(*feed);
    // A link command may have put a new serial source in place.
    recorder_.Follow(Feed());
  };
}

// frame_ must be set before the Install calls, because their lambdas capture this and read frame_
// when they run. UpdateCommandUI then refreshes the menus for the new handlers.
void CommandWiring::Install(CMainFrame& frame) {
  frame_ = &frame;
  InstallActions();
  InstallNavigation();
  InstallPolls();
  InstallOthers();
  frame.UpdateCommandUI();
}

void CommandWiring::InstallActions() {
  // The dialog stores the "ReceiverInit" settings whether or not a receiver listens;
  // the link then initialises from them.
  frame_->commandHandlers[cmd::kInitializeDataSource] = [this] {
    // Registered directly rather than through Add, so the dialog opens even with no feed or a feed
    // that is not Ready. The link step is simply skipped when Feed() is null.
    CReceiverInitDlg dialog(profile_, core_.state, options_.nmea, frame_);
    if (!Exec(dialog)) return;
    if (CMeasuredFeed* feed = Feed()) {
      Link(*feed).InitializeReceiverLink();
      // Feed() is read again after initialisation, since the link may have replaced the serial
      // source.
      recorder_.Follow(Feed());
      if (CFeedDoc* document = frame_->document()) document->ReceiverStarting();
    }
  };
  Add(cmd::kSwitchToNmea, [this](CMeasuredFeed& feed) {
    // The selection dialog goes in as a callback, so LinkProcedures decides whether and when to
    // show it; returning false reports a cancel.
    Link(feed).SetNmeaMode(kNmeaEnable, [this](NmeaSelection& value) {
      CNmeaSelectDlg dialog(core_.state.RxSoftwareGeneration, options_.nmea, frame_);
      if (!Exec(dialog)) return false;
      value = dialog.value();
      return true;
    });
  });
  Add(cmd::kSwitchToVelk, [this](CMeasuredFeed& feed) { Link(feed).SetNmeaMode(kNmeaDisable); });
  Add(cmd::kSendBreak, [this](CMeasuredFeed& feed) { Link(feed).SetNmeaMode(kNmeaSendingBreak); });
  Add(cmd::kSynchronize, [this](CMeasuredFeed& feed) { Link(feed).SynchronizeProtocol(); });
  Add(cmd::kSwitchToUser1, [this](CMeasuredFeed& feed) { Commands(feed).SwitchToUser1Protocol(); });
  Add(cmd::kSetMainSerialPort, [this](CMeasuredFeed& feed) {
    Link(feed).SetMainSerialPort([this](SerialPortTexts& texts) {
      CSerialPortDlg dialog(CSerialPortDlg::kMainPort, profile_, core_.state,
                            options_.developerOptions, frame_);
      if (!Exec(dialog)) return false;
      texts = dialog.value();
      return true;
    });
  });
  // The send lambda captures commands by reference. SendFromDialog calls it before this body
  // returns, so the reference is still alive when it is used.
  Add(cmd::kSetDgpsSerialPort, [this](CMeasuredFeed& feed) {
    ReceiverCommands commands = Commands(feed);
    SendFromDialog<CSerialPortDlg>(
        [&](const SerialPortTexts& texts) { commands.SendSetDgpsPort(texts); },
        CSerialPortDlg::kDgpsPort, profile_, core_.state, options_.developerOptions, frame_);
  });
  Add(cmd::kUartConfiguration, [this](CMeasuredFeed& feed) {
    ReceiverCommands commands = Commands(feed);
    SendFromDialog<CUartConfigDlg>(
        [&](const UartConfiguration& value) { commands.SendUartConfiguration(value); }, core_.state,
        frame_);
  });
  // An empty path means the chooser was cancelled, and nothing is sent.
  Add(cmd::kSetAlmanac, [this](CMeasuredFeed& feed) {
    const QString path = ChooseAlmanacFile(true, frame_);
    if (!path.isEmpty()) Commands(feed).SendSetAlmanac(path.toStdString());
  });
  Add(cmd::kSetEphemeris, [this](CMeasuredFeed& feed) {
    const QString path = ChooseEphemerisFile(true, frame_);
    if (!path.isEmpty()) Commands(feed).SendSetEphemeris(path.toStdString());
  });
  Add(cmd::kSwitchOperatingMode, [this](CMeasuredFeed& feed) {
    ReceiverCommands commands = Commands(feed);
    SendFromDialog<COperatingModeDlg>(
        [&](const OperatingMode& value) { commands.SendOperatingMode(value); }, frame_);
  });
  Add(cmd::kDozeCycle, [this](CMeasuredFeed& feed) {
    // Shown again after a refused duty cycle, holding what the user sent.
    Commands(feed).SendLowPower([this](LowPower& value) {
      // The dialog is seeded from value, so a retry after a refusal reopens with the values last
      // sent.
      CDozeCycleDlg dialog(core_.state.RxSoftwareGeneration, options_.hfg, frame_, value);
      if (!Exec(dialog)) return false;
      value = dialog.value();
      return true;
    });
  });
  Add(cmd::kMessageRate, [this](CMeasuredFeed& feed) {
    ReceiverCommands commands = Commands(feed);
    SendFromDialog<CMessageRateDlg>(
        [&](const MessageRate& value) { commands.SendMessageRate(value); }, frame_);
  });
}

// Every navigation item has the same shape: a dialog, given core_.state where it shows current
// receiver settings, whose accepted value goes to the matching ReceiverCommands sender.
void CommandWiring::InstallNavigation() {
  Add(cmd::kModeControl, [this](CMeasuredFeed& feed) {
    ReceiverCommands commands = Commands(feed);
    SendFromDialog<CNavModeDlg>(
        [&](const NavigationMode& value) { commands.SendNavigationMode(value); }, core_.state,
        frame_);
  });
  Add(cmd::kDopMask, [this](CMeasuredFeed& feed) {
    ReceiverCommands commands = Commands(feed);
    SendFromDialog<CDopMaskDlg>([&](const DopMask& value) { commands.SendDopMask(value); }, frame_);
  });
  Add(cmd::kDgpsMode, [this](CMeasuredFeed& feed) {
    ReceiverCommands commands = Commands(feed);
    SendFromDialog<CDgpsModeDlg>([&](const DgpsMode& value) { commands.SendDgpsMode(value); },
                                 frame_);
  });
  Add(cmd::kDgpsSource, [this](CMeasuredFeed& feed) {
    ReceiverCommands commands = Commands(feed);
    SendFromDialog<CDgpsSourceDlg>([&](const DgpsSource& value) { commands.SendDgpsSource(value); },
                                   frame_);
  });
  Add(cmd::kElevationMask, [this](CMeasuredFeed& feed) {
    ReceiverCommands commands = Commands(feed);
    SendFromDialog<CElevationMaskDlg>(
        [&](const ElevationMask& value) { commands.SendElevationMask(value); }, frame_);
  });
  Add(cmd::kPowerMask, [this](CMeasuredFeed& feed) {
    ReceiverCommands commands = Commands(feed);
    SendFromDialog<CPowerMaskDlg>([&](const PowerMask& value) { commands.SendPowerMask(value); },
                                  frame_);
  });
  Add(cmd::kStaticNavigation, [this](CMeasuredFeed& feed) {
    ReceiverCommands commands = Commands(feed);
    SendFromDialog<CStaticNavDlg>(

        [&](const StaticNavigation& value) { commands.SendStaticNavigation(value); }, frame_);
  });
}

void CommandWiring::InstallPolls() {
  Add(cmd::kPollSoftwareVersion,
      [this](CMeasuredFeed& feed) { Commands(feed).PollSoftwareVersion(); });
  Add(cmd::kPollClockStatus, [this](CMeasuredFeed& feed) { Commands(feed).PollClockStatus(); });
  Add(cmd::kPollNavigationParameters,
      [this](CMeasuredFeed& feed) { Commands(feed).PollNavigationParameters(); });
  // The file is chosen only after Add's Ready check. Its path is passed on even when empty,
  // leaving CollectionFiles to decide what a cancelled chooser means.
  Add(cmd::kPollAlmanac, [this](CMeasuredFeed& feed) {
    ReceiverCommands commands = Commands(feed);
    CollectionFiles(commands, core_.context, clock_)
        .PollAlmanacWithSave(ChooseAlmanacFile(false, frame_).toStdString());
  });
  Add(cmd::kPollEphemeris, [this](CMeasuredFeed& feed) {
    ReceiverCommands commands = Commands(feed);
    CollectionFiles(commands, core_.context, clock_)
        .PollEphemerisWithSave(ChooseEphemerisFile(false, frame_).toStdString());
  });
  // Runs when the frame reports a finished collection. With no document left, spareFeed_ stands in
  // so the file can still be written. Messages other than the two completion codes do nothing.
  frame_->collectionComplete = [this](int message) {
    CMeasuredFeed* feed = Feed();
    ReceiverCommands commands(feed ? *feed : spareFeed_, core_.context, clock_);
    CollectionFiles files(commands, core_.context, clock_);
    if (message == kAlmanacComplete) files.OnAlmanacComplete();
    if (message == kEphemerisComplete) files.OnEphemerisComplete();
  };
}

void CommandWiring::InstallOthers() {
  // The dialog is run through frame_->ExecDialog, like the frame's other modal dialogs, rather
  // than being executed directly.
  core_.log.settingsDialog = [this] {
    return CLogSettingsDialog::Run(core_.log, profile_, services_, options_.developerOptions,
                                   frame_,
                                   [this](QDialog& dialog) { return frame_->ExecDialog(dialog); });
  };
  // The frame refuses this while a data source is open, so the tool has the port.
  frame_->commandHandlers[cmd::kVelkProg] = [this] {
    // The port and the transfer live only while the dialog runs. The open-source test is passed as
    // a callback, so the dialog can check it again while it is open.
    PosixSerialPort port;
    FlashTransfer transfer(port, clock_);
    CUploadDlg dialog(
        transfer, profile_, services_, [this] { return frame_->dataSourceOpen(); }, frame_);
    frame_->ExecDialog(dialog);
  };
  frame_->commandHandlers[cmd::kRecordRawData] = [this] { ToggleRawRecording(); };
  frame_->rawRecording = [this] { return recorder_.Recording(); };
  // Closing the data source ends any recording, so a recording never continues past its source.
  frame_->dataSourceClosed = [this] { StopRawRecording(); };
}

// A second press stops an active recording. Otherwise recording starts only with a document feed
// on an open serial source and a chosen file. Cancelling the dialog returns without a message; a
// failed start shows the path in a warning box.
void CommandWiring::ToggleRawRecording() {
  if (recorder_.Active()) {
    StopRawRecording();
    return;
  }
  CMeasuredFeed* feed = Feed();
  if (!feed || !frame_->SerialSourceOpen()) return;
  FileDialogRequest request;
  request.title = QString::fromLatin1(kRawFileTitle);
  request.filter = QString::fromLatin1(kRawFileFilter);
  request.startName = QString::fromLatin1(kRawFileDefault);
  request.forSaving = true;
  request.promptOverwrite = true;
  const QString path = RunFileDialog(request, frame_);
  if (path.isEmpty()) return;
  if (!recorder_.Start(path.toStdString(), *feed)) {
    services_.MessageBox(kRawWriteFailed + path.toStdString(), kBoxOk | kBoxIconExclamation);
  }
}

// Does nothing when no recording is active, so both the toggle and the source-closed hook may call
// it. A stop that reports failure names the file that could not be written.
void CommandWiring::StopRawRecording() {
  if (!recorder_.Active()) return;
  if (!recorder_.Stop()) {
    services_.MessageBox(kRawWriteFailed + recorder_.path(), kBoxOk | kBoxIconExclamation);
  }
}
