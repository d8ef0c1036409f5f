// The receiver commands from menu item to wire: the program's shell on a
// pseudo-terminal, each item's dialog answered through its test hooks, and the bytes
// checked where the receiver would read them. Ends with a session against corvane-sim.
#include "app/command_wiring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <chrono>
#include <fstream>
#include <sstream>

#include "app/collection_file_dialogs.h"
#include "app/command_ids.h"
#include "app/dgps_mode_dialog.h"
#include "app/dgps_source_dialog.h"
#include "app/dop_mask_dialog.h"
#include "app/doze_cycle_dialog.h"
#include "app/elevation_mask_dialog.h"
#include "app/log_settings_dialog.h"
#include "app/message_rate_dialog.h"
#include "app/monitor_app.h"
#include "app/nav_mode_dialog.h"
#include "app/nmea_select_dialog.h"
#include "app/operating_mode_dialog.h"
#include "app/power_mask_dialog.h"
#include "app/serial_port_dialog.h"
#include "app/static_nav_dialog.h"
#include "app/uart_config_dialog.h"
#include "app/view_frame.h"
#include "dialog_validation_capture.h"
#include "feeds/serial_source.h"
#include "platform/pseudo_terminal.h"
#include "protocol/outgoing_frame.h"
#include "shell_rig.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Everything the slave side has written so far, waiting briefly for stragglers.
Bytes ReadMaster(PseudoTerminal& pty, int timeoutMs = 30) {
  // Drains the master side: each ReadSome call may wait up to timeoutMs, and the loop stops at the
  // first call that returns zero or less, so a quiet line costs one timeout. Callers use it both
  // to collect a command's bytes and to throw away stale ones before a new command.
  Bytes out;
  uint8_t buffer[4096];
  for (;;) {
    const int n = pty.ReadSome(buffer, sizeof buffer, timeoutMs);
    if (n <= 0) break;
    out.insert(out.end(), buffer, buffer + n);
  }
  return out;
}

// The payloads of the binary frames in `bytes`, in order; other bytes are skipped.
std::vector<Payload> Payloads(const Bytes& bytes) {
  std::vector<Payload> out;
  // Scans one byte at a time for the 0xA0 0xA2 start pair, so text and noise between frames are
  // skipped. A frame is four header bytes, the payload, then four trailing bytes, hence the 8
  // bytes of overhead: a 2-byte payload spans 10 bytes, and i moves on by 10. The trailing bytes
  // are not checked.
  for (size_t i = 0; i + 8 <= bytes.size();) {
    if (bytes[i] != 0xA0 || bytes[i + 1] != 0xA2) {
      ++i;
      continue;
    }
    // The length is big-endian: header bytes 0x00 0x19 give a 25-byte payload.
    const size_t n = static_cast<size_t>(bytes[i + 2] << 8 | bytes[i + 3]);
    // A frame cut off at the end of the buffer ends the scan and is not returned in part.
    if (i + 8 + n > bytes.size()) break;
    out.emplace_back(bytes.begin() + static_cast<long>(i) + 4,
                     bytes.begin() + static_cast<long>(i + 4 + n));
    i += n + 8;
  }
  return out;
}

// Writes each byte in decimal and joins them with commas, so {144, 0} becomes "144,0". When a
// QCOMPARE on these strings fails, it prints readable payloads.
QString Hex(const Payload& p) {
  QStringList parts;
  for (uint8_t b : p) parts << QString::number(b);
  return parts.join(',');
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Answers the program's file dialogs for one test, then puts the real one back.
class FileDialogAnswer {
 public:
  // Saves the hook in place at construction and installs one that records each request before
  // passing it to the test's answer. Tests can then count file dialogs and check their flags. The
  // lambda captures this, so the object must stay where it is while the hook is live. The
  // destructor restores the saved runner, which is why the simulator test gives each instance its
  // own block.
  explicit FileDialogAnswer(std::function<QString(const FileDialogRequest&)> answer)
      : saved_(FileDialogHook()) {
    FileDialogHook() = [this, answer](const FileDialogRequest& request, QWidget*) {
      requests.push_back(request);
      return answer(request);
    };
  }
  ~FileDialogAnswer() { FileDialogHook() = saved_; }
  std::vector<FileDialogRequest> requests;

 private:
  FileDialogRunner saved_;
};

// Prefers a child named sendButton. Otherwise it takes the first push button whose text reads Send
// once the '&' mnemonic marker is removed. A dialog with neither fails the current test, names the
// dialog by its title, and nothing is clicked.
void ClickSend(QDialog& dialog) {
  auto* send = dialog.findChild<QPushButton*>("sendButton");
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    if (!send && button->text().remove('&') == "Send") send = button;
  }
  QVERIFY2(send, qPrintable(dialog.windowTitle()));
  send->click();
}

// Every receiver item the wiring must handle. The log-file item is checked in its own tests.
const std::vector<int> kCommandIds = {cmd::kInitializeDataSource,
                                      cmd::kSwitchToNmea,
                                      cmd::kSwitchToVelk,
                                      cmd::kSendBreak,
                                      cmd::kSynchronize,
                                      cmd::kSwitchToUser1,
                                      cmd::kSetMainSerialPort,
                                      cmd::kSetDgpsSerialPort,
                                      cmd::kUartConfiguration,
                                      cmd::kSetAlmanac,
                                      cmd::kSetEphemeris,
                                      cmd::kSwitchOperatingMode,
                                      cmd::kDozeCycle,
                                      cmd::kMessageRate,
                                      cmd::kModeControl,
                                      cmd::kDopMask,
                                      cmd::kDgpsMode,
                                      cmd::kDgpsSource,
                                      cmd::kElevationMask,
                                      cmd::kPowerMask,
                                      cmd::kStaticNavigation,
                                      cmd::kPollSoftwareVersion,
                                      cmd::kPollClockStatus,
                                      cmd::kPollNavigationParameters,
                                      cmd::kPollAlmanac,
                                      cmd::kPollEphemeris,
                                      cmd::kRecordRawData,
                                      cmd::kVelkProg};

// The profile opens a serial measurement source at 19200 baud on the given port. Several tests
// read MeasSerialBaud back to see whether a command moved the link, so 19200 there means nothing
// changed.
std::string SerialProfile(const std::string& port) {
  return "[Data Sources]\nDataSource=1\nMeasSource=1\nMeasSerialPort=" + port +
         "\nMeasSerialBaud=19200\n[Main]\nOpenViews=1\n";
}

// The program's shell with its commands wired, reading a pseudo-terminal whose master
// side stands for the receiver.
struct PtyShell {
  // The generation is set after wiring and automatic detection is turned off, so the items
  // UpdateCommandUI enables follow the generation given here. ToggleDataSource runs once and opens
  // the source on the pseudo-terminal. If the terminal itself cannot be opened, qFatal aborts the
  // whole run.
  explicit PtyShell(int generation = 1, MonitorOptions options = {}) {
    const std::string error = pty.Open();
    if (!error.empty()) qFatal("pty: %s", error.c_str());
    rig = std::make_unique<ShellRig>(SerialProfile(pty.PortPath()), options);
    // The receiver takes in what was sent while the program waits, as a real one
    // would before the program reopens its port.
    rig->services.onWait = [this](int) {
      // The short 5 ms timeout keeps each wait quick. Bytes drained here are kept in received, and
      // RunBytes appends whatever arrives after the trigger.
      const Bytes more = ReadMaster(pty, 5);
      received.insert(received.end(), more.begin(), more.end());
    };
    frame = &rig->MakeWired();
    rig->core.state.RxSoftwareGeneration = generation;
    rig->core.state.autoDetection = 0;
    frame->ToggleDataSource();
    frame->UpdateCommandUI();
  }
  // Triggers the item as the menu would, and returns what reached the receiver.
  std::vector<Payload> Run(int id) { return Payloads(RunBytes(id)); }
  Bytes RunBytes(int id) {
    // Drops anything left from earlier steps, so only this command's bytes come back.
    ReadMaster(pty);
    received.clear();
    frame->UpdateCommandUI();
    QAction* item = frame->action(id);
    // A missing or disabled item returns nothing, which looks the same as a command that sent
    // nothing. Tests that need to tell these apart count dialogs or check isEnabled first.
    if (!item || !item->isEnabled()) return {};
    item->trigger();
    // Bytes sent while the program waited are already in received; these are appended after them,
    // keeping wire order.
    const Bytes rest = ReadMaster(pty);
    received.insert(received.end(), rest.begin(), rest.end());
    return received;
  }
  // One read poll of the serial source.
  void TickReads() {
    // Copies the map of running timers, since ticking one may start or stop others. Only timers
    // whose period equals the serial source's read poll are ticked, which stands for one poll of
    // the port. processEvents then delivers what the read posted.
    std::map<int, int> now = rig->platform.running;
    for (const auto& [platformId, period] : now)
      if (period == CSerialSource::kReadPollMs) rig->timers.Tick(platformId, true);
    QCoreApplication::processEvents();
  }

  PseudoTerminal pty;
  Bytes received;
  std::unique_ptr<ShellRig> rig;
  CMainFrame* frame = nullptr;
};

// A dialog answer: fills the dialog, presses Send and gives the payloads expected.
using Answer = std::function<std::vector<Payload>(QDialog&)>;

template <typename Dialog>
Dialog& As(QDialog& dialog) {
  // A wrong dialog type aborts the whole run instead of failing one row, because there is no
  // reference to hand back.
  auto* typed = qobject_cast<Dialog*>(&dialog);
  if (!typed) qFatal("unexpected dialog %s", qPrintable(dialog.windowTitle()));
  return *typed;
}

}  // namespace

// Registers Answer as a metatype so QTest can carry it in a data column.
Q_DECLARE_METATYPE(Answer)

class CommandWiringTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    RegisterRecordingViews();
    qRegisterMetaType<Answer>();
  }
  void init() {
    // Each test starts with an empty log of view updates and a fresh capture of dialog messages.
    // cleanup drops the capture, so one test's messages never reach the next.
    RecordingView::Log().clear();
    messages_ = std::make_unique<DialogMessageCapture>();
  }
  void cleanup() { messages_.reset(); }

  void everyReceiverItemHasAHandler() {
    MonitorOptions options;
    options.user1 = true;
    // Generation 2 and the user1 option bring every listed item into play, including the user1
    // switch.
    PtyShell shell(2, options);
    // The constructor's toggle opened the source. Every item must now have a non-null handler, and
    // collection and the log settings dialog must be wired.
    QVERIFY(shell.frame->dataSourceOpen());
    for (int id : kCommandIds) {
      QVERIFY2(shell.frame->commandHandlers.count(id) && shell.frame->commandHandlers[id],
               qPrintable(QString::number(id)));
    }
    QVERIFY(shell.frame->collectionComplete);
    QVERIFY(shell.rig->core.log.settingsDialog);
    for (int id : kCommandIds) {
      // The Velk switch is enabled only in text mode, and the Velk launcher only while the source
      // is closed, so both are checked apart.
      if (id == cmd::kSwitchToVelk || id == cmd::kVelkProg) continue;
      QVERIFY2(shell.frame->action(id)->isEnabled(), qPrintable(QString::number(id)));
    }
    QVERIFY(!shell.frame->action(cmd::kSwitchToVelk)->isEnabled());
    // Turning on text mode and refreshing the UI is enough to enable the Velk switch.
    shell.rig->core.state.textMode = true;
    shell.frame->UpdateCommandUI();
    QVERIFY(shell.frame->action(cmd::kSwitchToVelk)->isEnabled());
    QVERIFY(shell.frame->action(cmd::kOpenLogFile)->isEnabled());
  }

  void theProgramWiresItsFrame() {
    // Goes through the real application start-up instead of ShellRig, to show that InitInstance
    // installs the handlers itself. Every dialog is rejected, so start-up cannot block on one.
    PseudoTerminal pty;
    QVERIFY(pty.Open().empty());
    TempDir dir;
    MonitorOptions options;
    options.profilePath = dir.Write("p.ini", SerialProfile(pty.PortPath()));
    CMonitorApp app(options);
    app.execDialog = [](QDialog&) { return int(QDialog::Rejected); };
    QVERIFY(app.InitInstance());
    for (int id : kCommandIds)
      QVERIFY2(app.mainFrame()->commandHandlers.count(id), qPrintable(QString::number(id)));
    QVERIFY(app.mainFrame()->collectionComplete);
    QVERIFY(app.core().log.settingsDialog);
    app.mainFrame()->ToggleView(kSignalView, false);
    app.mainFrame()->ToggleDataSource();
    app.core().state.RxSoftwareGeneration = 1;
    app.mainFrame()->UpdateCommandUI();
    QVERIFY(app.mainFrame()->action(cmd::kPollClockStatus)->isEnabled());
    // The clock-status poll must reach the pty master as 144,0.
    app.mainFrame()->action(cmd::kPollClockStatus)->trigger();
    QCOMPARE(Hex(Payloads(ReadMaster(pty)).at(0)), QString("144,0"));
  }

  void dialogsReachTheWire_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("generation");
    QTest::addColumn<QString>("title");
    QTest::addColumn<Answer>("answer");

    // Each row gives the item, the receiver generation, the expected dialog title (empty skips the
    // check) and an answer that fills the dialog and returns the payloads it expects. Here the
    // angles travel as big-endian tenths: 5 becomes 0,50 and 7.5 becomes 0,75.
    QTest::newRow("elevation 5 and 7.5")
        << cmd::kElevationMask << 1 << "Elevation Mask" << Answer([](QDialog& d) {
             d.findChild<QLineEdit*>("trackingEdit")->setText("5");
             d.findChild<QLineEdit*>("navigationEdit")->setText("7.5");
             ClickSend(d);
             return std::vector<Payload>{{139, 0, 50, 0, 75}};
           });
    QTest::newRow("operating mode test 1")
        << cmd::kSwitchOperatingMode << 1 << "Switch Operating Mode" << Answer([](QDialog& d) {
             auto& dialog = As<COperatingModeDlg>(d);
             dialog.modeButton(1)->click();
             dialog.satelliteEdit()->setText("12");
             dialog.periodEdit()->setText("30");
             ClickSend(d);
             // The 12 satellites and the period of 30 go out as the big-endian pairs 0,12 and
             // 0,30.
             return std::vector<Payload>{{150, 0x1E, 0x51, 0, 12, 0, 30}};
           });
    QTest::newRow("cold start, raw track, development")
        << cmd::kInitializeDataSource << 1 << "Receiver Initialization" << Answer([](QDialog& d) {
             d.findChild<QRadioButton*>("resetRadio3")->click();
             d.findChild<QCheckBox*>("rawTrackBox")->setChecked(true);
             d.findChild<QCheckBox*>("developmentDataBox")->setChecked(true);
             ClickSend(d);
             return std::vector<Payload>{};  // checked below: 128 ending in 0x34
           });
    QTest::newRow("nmea defaults")
        << cmd::kSwitchToNmea << 1 << "Select NMEA Messages" << Answer([](QDialog& d) {
             // The dialog is sent untouched, so the expected bytes are its default selection.
             ClickSend(d);
             return std::vector<Payload>{
                 {129, 2, 1, 1, 0, 1, 1, 1, 5, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0x12, 0xC0}};
           });
    QTest::newRow("navigation mode")
        << cmd::kModeControl << 2 << "Navigation Mode Control" << Answer([](QDialog& d) {
             // Rows that only accept the dialog send its defaults. The expected payload is built
             // from the dialog's own value by the encoder, so these rows check that the item
             // reaches the wire through that encoder, not the encoding itself.
             d.accept();
             return std::vector<Payload>{EncodeNavigationMode(As<CNavModeDlg>(d).value())};
           });
    QTest::newRow("dop mask") << cmd::kDopMask << 1 << "DOP Mask Control" << Answer([](QDialog& d) {
      d.accept();
      return std::vector<Payload>{EncodeDopMask(As<CDopMaskDlg>(d).value())};
    });
    QTest::newRow("dgps mode") << cmd::kDgpsMode << 1 << "DGPS Mode" << Answer([](QDialog& d) {
      d.accept();
      return std::vector<Payload>{EncodeDgpsMode(As<CDgpsModeDlg>(d).value())};
    });
    QTest::newRow("dgps source") << cmd::kDgpsSource << 2 << "DGPS Source"
                                 << Answer([](QDialog& d) {
                                      d.accept();
                                      return std::vector<Payload>{
                                          EncodeDgpsSource(As<CDgpsSourceDlg>(d).value())};
                                    });
    QTest::newRow("power mask") << cmd::kPowerMask << 1 << "Power Mask" << Answer([](QDialog& d) {
      d.accept();
      return std::vector<Payload>{EncodePowerMask(As<CPowerMaskDlg>(d).value())};
    });
    QTest::newRow("static navigation")
        << cmd::kStaticNavigation << 1 << "Static Navigation" << Answer([](QDialog& d) {
             d.findChild<QRadioButton*>("enableRadio")->click();
             ClickSend(d);
             return std::vector<Payload>{{143, 1}};
           });
    // The empty title skips the title check for this row.
    QTest::newRow("dgps port") << cmd::kSetDgpsSerialPort << 1 << "" << Answer([](QDialog& d) {
      ClickSend(d);
      return std::vector<Payload>{
          EncodeSetDgpsPort(SerialPortFromTexts(As<CSerialPortDlg>(d).value()))};
    });
    QTest::newRow("uart 1") << cmd::kUartConfiguration << 2 << "UART Configuration"
                            << Answer([](QDialog& d) {
                                 auto* protocol = d.findChild<QComboBox*>("protocol0");
                                 // Sets the first port's protocol to NMEA and ticks set1 before
                                 // sending. The expected bytes come from the dialog's own
                                 // message().
                                 protocol->setCurrentIndex(protocol->findText("NMEA"));
                                 d.findChild<QCheckBox*>("set1")->click();
                                 ClickSend(d);
                                 return std::vector<Payload>{As<CUartConfigDlg>(d).message()};
                               });
    QTest::newRow("doze cycle, generation 2")
        << cmd::kDozeCycle << 2 << "DozeCycle Parameters" << Answer([](QDialog& d) {
             auto& dialog = As<CDozeCycleDlg>(d);
             dialog.modeButton(1)->click();
             ClickSend(d);
             // On generation 2 the doze cycle sends two messages, the low-power one first and then
             // the acquisition parameters.
             return std::vector<Payload>{EncodeLowPower(dialog.value()),
                                         EncodeLpAcqParams(dialog.value())};
           });
    QTest::newRow("message rate") << cmd::kMessageRate << 2 << "Set Message Rate"
                                  << Answer([](QDialog& d) {
                                       auto& dialog = As<CMessageRateDlg>(d);
                                       dialog.rateEdit()->setText("7");
                                       dialog.sendNowBox()->setChecked(true);
                                       ClickSend(d);
                                       // The rate typed as 7 shows up as the fourth byte, followed
                                       // by four zeros.
                                       return std::vector<Payload>{{166, 1, 2, 7, 0, 0, 0, 0}};
                                     });
  }
  void dialogsReachTheWire() {
    QFETCH(int, id);
    QFETCH(int, generation);
    QFETCH(QString, title);
    QFETCH(Answer, answer);
    PtyShell shell(generation);
    std::vector<Payload> expected;
    QStringList titles;
    // The hook stands in for running the dialog modally: it records the title, lets the answer
    // act, and returns dialog.result(). That result is Accepted only if Send or accept() closed
    // the dialog.
    shell.rig->onDialog = [&](QDialog& dialog) {
      titles << dialog.windowTitle();
      expected = answer(dialog);
      return dialog.result();
    };
    const std::vector<Payload> sent = shell.Run(id);
    // Exactly one dialog must open and no validation message may appear, so an answer that leaves
    // a field invalid fails here rather than at the byte check.
    QCOMPARE(titles.size(), 1);
    if (!title.isEmpty()) QCOMPARE(titles[0], title);
    QCOMPARE(messages_->Only(), QString("<0 messages>"));
    // The initialization payload is checked by shape only: one 25-byte message that starts with
    // 128 and ends in 0x34.
    if (id == cmd::kInitializeDataSource) {
      QCOMPARE(int(sent.size()), 1);
      QCOMPARE(sent[0].size(), size_t(25));
      QCOMPARE(int(sent[0].front()), 128);
      QCOMPARE(int(sent[0].back()), 0x34);
      return;
    }
    QCOMPARE(int(sent.size()), int(expected.size()));
    for (size_t i = 0; i < sent.size(); ++i) QCOMPARE(Hex(sent[i]), Hex(expected[i]));
  }

  void initializationOnGenerationTwoMovesTheLinkTo57600First() {
    PtyShell shell(2);
    // Same answer as the initialization row, but on generation 2 and with the development box left
    // unchecked.
    shell.rig->onDialog = [](QDialog& d) {
      d.findChild<QRadioButton*>("resetRadio3")->click();
      d.findChild<QCheckBox*>("rawTrackBox")->setChecked(true);
      ClickSend(d);
      return d.result();
    };
    const std::vector<Payload> sent = shell.Run(cmd::kInitializeDataSource);
    // Two messages go out. The first moves the port to 57600 baud with 8 data bits and 1 stop bit.
    // The second is the initialization, whose last byte 0x14 differs from the earlier row's 0x34,
    // and the only input that changed is the development box. The profile and the slave's line
    // speed both follow the new rate.
    QCOMPARE(int(sent.size()), 2);
    QCOMPARE(Hex(sent[0]), Hex(EncodeSetSerialPort({57600, 8, 1, 0})));
    QCOMPARE(int(sent[1].back()), 0x14);
    QCOMPARE(shell.rig->profile.GetText("Data Sources", "MeasSerialBaud", ""),
             std::string("57600"));
    QCOMPARE(shell.pty.SlaveSpeed(), 57600);
  }

  void cancelledDialogsSendNothing_data() {
    QTest::addColumn<int>("id");
    // Each item here opens a dialog before sending anything; the row name is the numeric id.
    for (int id :
         {cmd::kInitializeDataSource, cmd::kSwitchToNmea, cmd::kSetMainSerialPort,
          cmd::kSetDgpsSerialPort, cmd::kUartConfiguration, cmd::kSwitchOperatingMode,
          cmd::kDozeCycle, cmd::kMessageRate, cmd::kModeControl, cmd::kDopMask, cmd::kDgpsMode,
          cmd::kDgpsSource, cmd::kElevationMask, cmd::kPowerMask, cmd::kStaticNavigation})
      QTest::newRow(qPrintable(QString::number(id))) << id;
  }
  void cancelledDialogsSendNothing() {
    QFETCH(int, id);
    // Generation 2, where an accepted initialization would move the link to 57600.
    PtyShell shell(2);
    int dialogs = 0;
    shell.rig->onDialog = [&](QDialog&) {
      ++dialogs;
      return int(QDialog::Rejected);
    };
    // Rejecting must send nothing, open exactly one dialog and leave the baud at the profile's
    // 19200.
    QVERIFY(shell.Run(id).empty());
    QCOMPARE(dialogs, 1);
    QCOMPARE(shell.rig->profile.GetText("Data Sources", "MeasSerialBaud", ""),
             std::string("19200"));
  }

  // The receiver's duty-cycle check refuses 900 ms every second on the first generation;
  // the dialog comes back with what the user chose, not the defaults.
  void refusedDutyCycleShowsTheDialogAsSent() {
    // The hook records what the dialog shows each time it opens. The first time it picks mode 1,
    // rate 1 and 900 and sends; the second time it cancels, which ends the exchange.
    PtyShell shell(1);
    struct Seen {
      int mode;
      QString rate, onTime;
    };
    std::vector<Seen> seen;
    shell.rig->onDialog = [&](QDialog& d) {
      auto& dialog = As<CDozeCycleDlg>(d);
      seen.push_back({dialog.modeButton(1)->isChecked() ? 1 : 0,
                      dialog.updateRateList()->currentText(), dialog.onTimeList()->currentText()});
      if (seen.size() > 1) return int(QDialog::Rejected);
      dialog.modeButton(1)->click();
      dialog.updateRateList()->setCurrentText("1");
      dialog.onTimeList()->setCurrentText("900");
      ClickSend(d);
      return d.result();
    };
    // Nothing reaches the wire. The dialog opened twice, the second time showing the refused
    // choice, and a single message box carries kDozeCycleNotAcceptable.
    QVERIFY(shell.Run(cmd::kDozeCycle).empty());
    QCOMPARE(int(seen.size()), 2);
    QCOMPARE(seen[0].mode, 0);
    QCOMPARE(seen[1].mode, 1);
    QCOMPARE(seen[1].rate, QString("1"));
    QCOMPARE(seen[1].onTime, QString("900"));
    QCOMPARE(shell.rig->boxes.size(), size_t(1));
    QCOMPARE(shell.rig->boxes[0].text, std::string(kDozeCycleNotAcceptable));
  }

  void mainSerialPortMovesTheHostPort() {
    PtyShell shell(1);
    shell.rig->onDialog = [](QDialog& d) {
      ClickSend(d);
      return d.result();
    };
    // The dialog's defaults encode 19200 baud, 8 data bits and 1 stop bit, the rate the profile
    // already uses. The serial source is still open afterwards.
    const std::vector<Payload> sent = shell.Run(cmd::kSetMainSerialPort);
    QCOMPARE(int(sent.size()), 1);
    QCOMPARE(Hex(sent[0]), Hex(EncodeSetSerialPort({19200, 8, 1, 0})));
    QVERIFY(shell.frame->SerialSourceOpen());
  }

  void nmeaSwitchReopensAtTheChosenRate() {
    PtyShell shell(1);
    shell.rig->onDialog = [](QDialog& d) {
      ClickSend(d);
      return d.result();
    };
    // The NMEA dialog's default rate is 4800. After its single message, the profile and the
    // slave's speed are at 4800 and the source is open again.
    QCOMPARE(int(shell.Run(cmd::kSwitchToNmea).size()), 1);
    QCOMPARE(shell.rig->profile.GetText("Data Sources", "MeasSerialBaud", ""), std::string("4800"));
    QCOMPARE(shell.pty.SlaveSpeed(), 4800);
    QVERIFY(shell.frame->SerialSourceOpen());
  }

  void linkCommandsWithoutDialogs_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("expected");  // the bytes on the wire, as text
    // The Velk text is matched as a prefix only up to '*', so the bytes after it are not pinned.
    // The user1 row has no text; its binary payload is checked instead.
    QTest::newRow("velk") << cmd::kSwitchToVelk << "\r\n$PVLK100,0,38400,8,1,0*";
    QTest::newRow("user1") << cmd::kSwitchToUser1 << "";
  }
  void linkCommandsWithoutDialogs() {
    QFETCH(int, id);
    QFETCH(QString, expected);
    MonitorOptions options;
    options.user1 = true;
    PtyShell shell(1, options);
    // Text mode is set only for the Velk row, which needs it to be enabled.
    shell.rig->core.state.textMode = id == cmd::kSwitchToVelk;
    shell.frame->UpdateCommandUI();
    QVERIFY(shell.frame->action(id)->isEnabled());
    const Bytes bytes = shell.RunBytes(id);
    if (id == cmd::kSwitchToUser1) {
      QCOMPARE(int(Payloads(bytes).size()), 1);
      QCOMPARE(Hex(Payloads(bytes)[0]), Hex(Payload{135, 4}));
      return;
    }
    const std::string text(bytes.begin(), bytes.end());
    // rfind at position 0 is a starts-with test; on failure the whole received text is printed.
    QVERIFY2(text.rfind(expected.toStdString(), 0) == 0, text.c_str());
    // After the switch, the program's side of the link runs at 38400, the rate named in the sent
    // text.
    QCOMPARE(shell.pty.SlaveSpeed(), 38400);
  }

  void pollsSendTheirMessageAndShowTheResponseView_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("payload");
    // Each poll is a two-byte message except ephemeris, which carries one more byte.
    QTest::newRow("version") << cmd::kPollSoftwareVersion << "132,0";
    QTest::newRow("clock") << cmd::kPollClockStatus << "144,0";
    QTest::newRow("parameters") << cmd::kPollNavigationParameters << "152,0";
    QTest::newRow("almanac") << cmd::kPollAlmanac << "146,0";
    QTest::newRow("ephemeris") << cmd::kPollEphemeris << "147,0,0";
  }
  void pollsSendTheirMessageAndShowTheResponseView() {
    QFETCH(int, id);
    QFETCH(QString, payload);
    PtyShell shell(1);
    // The file dialog answers with this path. Only the almanac and ephemeris polls ask, since they
    // collect into a file.
    const std::string file = shell.rig->dir.File("collection.out");
    FileDialogAnswer files([&](const FileDialogRequest&) { return QString::fromStdString(file); });
    const std::vector<Payload> sent = shell.Run(id);
    QCOMPARE(int(sent.size()), 1);
    QCOMPARE(Hex(sent[0]), payload);
    // Every poll brings up the Response view.
    QVERIFY(shell.frame->viewFrame(kResponseView));
    QVERIFY(!shell.frame->viewFrame(kResponseView)->isHidden());
    const bool collection = id == cmd::kPollAlmanac || id == cmd::kPollEphemeris;
    QCOMPARE(int(files.requests.size()), collection ? 1 : 0);
    // The almanac poll asks for a file to save and keeps its path pending until collection
    // completes. The ephemeris poll keeps its own pending path.
    if (id == cmd::kPollAlmanac) {
      QCOMPARE(shell.rig->core.state.pendingAlmanacFile, file);
      QVERIFY(files.requests[0].forSaving);
    }
    if (id == cmd::kPollEphemeris) QCOMPARE(shell.rig->core.state.pendingEphemerisFile, file);
  }

  void cancelledCollectionFileSendsNothing() {
    PtyShell shell(1);
    // An empty answer means the file dialog was cancelled.
    FileDialogAnswer files([](const FileDialogRequest&) { return QString(); });
    // The almanac poll and the ephemeris load each ask for a file once. Cancelled, they send
    // nothing and leave no pending almanac file.
    QVERIFY(shell.Run(cmd::kPollAlmanac).empty());
    QVERIFY(shell.Run(cmd::kSetEphemeris).empty());
    QCOMPARE(int(files.requests.size()), 2);
    QVERIFY(shell.rig->core.state.pendingAlmanacFile.empty());
  }

  void almanacFileLoadsAndGoesOut() {
    PtyShell shell(1);
    const std::string path = shell.rig->dir.File("load.alm");
    std::ofstream out(path);
    // Five comment lines, then 32 rows of 14 numbers: the satellite number followed by -1 to -13.
    out << "//\n//\n//\n//\n//\n";
    for (int sv = 1; sv <= 32; ++sv) {
      for (int k = 0; k < 14; ++k) out << (k ? ", " : "") << (k == 0 ? sv : -k);
      out << "\n";
    }
    out.close();
    FileDialogAnswer files([&](const FileDialogRequest&) { return QString::fromStdString(path); });
    const std::vector<Payload> sent = shell.Run(cmd::kSetAlmanac);
    // One message of 897 bytes: the id 130 plus 32 satellites of 28 bytes, that is 14 16-bit
    // values each. Satellite 2's block therefore starts at byte 1 + 28 = 29.
    QCOMPARE(int(sent.size()), 1);
    QCOMPARE(sent[0].size(), size_t(897));
    QCOMPARE(int(sent[0][0]), 130);
    // Satellite 2: its number, then -1 as 0xFFFF.
    QCOMPARE(int(sent[0][1 + 28]), 0);
    QCOMPARE(int(sent[0][2 + 28]), 2);
    QCOMPARE(int(sent[0][3 + 28]), 0xFF);
    QCOMPARE(int(sent[0][4 + 28]), 0xFF);
    // Loading asks for a file that must already exist.
    QVERIFY(files.requests[0].fileMustExist);
  }

  void collectionCompleteWritesThePendingFile() {
    PtyShell shell(1);
    const std::string path = shell.rig->dir.File("done.alm");
    // Sets a pending almanac path by hand, then posts the completion message through the services.
    shell.rig->core.state.pendingAlmanacFile = path;
    shell.rig->services.SendToMainFrame(kAlmanacComplete);
    // The pending path is cleared. The file has 37 lines, the same count as the five header lines
    // plus 32 rows in the loading test's file, and one box names the path.
    QVERIFY(shell.rig->core.state.pendingAlmanacFile.empty());
    const std::string file = ReadFile(path);
    QCOMPARE(std::count(file.begin(), file.end(), '\n'), 0L + 37);
    QCOMPARE(int(shell.rig->boxes.size()), 1);
    QCOMPARE(shell.rig->boxes[0].text, "Almanac Data Written to:\n\n" + path);
  }

  void nothingRunsWithoutASerialPort() {
    // DataSource=0 opens a source that is not a serial port.
    ShellRig rig("[Data Sources]\nDataSource=0\n[Main]\nOpenViews=1\n");
    CMainFrame& frame = rig.MakeWired();
    frame.ToggleDataSource();
    QVERIFY(frame.dataSourceOpen());
    int dialogs = 0;
    rig.onDialog = [&](QDialog&) {
      ++dialogs;
      return int(QDialog::Accepted);
    };
    FileDialogAnswer files([](const FileDialogRequest&) { return QString("x"); });
    // OnCommand calls the handlers directly, skipping the enabled state, so this checks that the
    // handlers themselves refuse. No dialog and no file dialog opens, even though both hooks would
    // accept.
    for (int id : {cmd::kElevationMask, cmd::kSwitchToNmea, cmd::kPollAlmanac, cmd::kSetAlmanac})
      frame.OnCommand(id);
    QCOMPARE(dialogs, 0);
    QVERIFY(files.requests.empty());
    QVERIFY(!frame.action(cmd::kRecordRawData)->isEnabled());
  }

  void openLogFileWritesTheOpeningLineAndPolls() {
    PtyShell shell(1);
    const std::string logPath = shell.rig->dir.File("session.gps");
    QStringList titles;
    shell.rig->onDialog = [&](QDialog& d) {
      titles << d.windowTitle();
      As<CLogSettingsDialog>(d).nameEdit()->setText(QString::fromStdString(logPath));
      d.accept();
      return d.result();
    };
    const std::vector<Payload> sent = shell.Run(cmd::kOpenLogFile);
    // The settings dialog runs once. Then the two polls 132,0 and 152,0 go out, the version and
    // navigation-parameter polls from the poll test, and the Response view is shown.
    QCOMPARE(titles, QStringList{"Log File Settings"});
    QVERIFY(shell.rig->core.log.IsOpen());
    QVERIFY(shell.frame->action(cmd::kOpenLogFile)->isChecked());
    QCOMPARE(int(sent.size()), 2);
    QCOMPARE(Hex(sent[0]), QString("132,0"));
    QCOMPARE(Hex(sent[1]), QString("152,0"));
    QVERIFY(!shell.frame->viewFrame(kResponseView)->isHidden());

    // Chosen again: closes without a dialog or a poll.
    QVERIFY(shell.Run(cmd::kOpenLogFile).empty());
    QCOMPARE(titles.size(), 1);
    QVERIFY(!shell.rig->core.log.IsOpen());
    // The log starts with its opening line and contains a closing line.
    const std::string log = ReadFile(logPath);
    QVERIFY2(log.rfind("Corvane Demo Version 3.30a log file opened ", 0) == 0, log.c_str());
    QVERIFY(log.find("\nLog file closed ") != std::string::npos);
  }

  void openingTheSourceWhileLoggingOffersANewLogFile() {
    PtyShell shell(1);
    CMainFrame& frame = *shell.frame;
    // Toggling here closes the source the constructor opened.
    frame.ToggleDataSource();
    QVERIFY(!frame.dataSourceOpen());
    const std::string first = shell.rig->dir.File("first.gps");
    const std::string second = shell.rig->dir.File("second.gps");
    std::string next = first;
    int dialogs = 0;
    shell.rig->onDialog = [&](QDialog& d) {
      ++dialogs;
      As<CLogSettingsDialog>(d).nameEdit()->setText(QString::fromStdString(next));
      d.accept();
      return d.result();
    };
    // Closed: the polls only bring up the Response view.
    QVERIFY(shell.Run(cmd::kOpenLogFile).empty());
    QVERIFY(shell.rig->core.log.IsOpen());
    QVERIFY(!frame.viewFrame(kResponseView)->isHidden());

    // The next dialog gives the second file. The yes answer accepts the question asked when the
    // source reopens, the log dialog runs a second time, and the first file is closed before the
    // second is opened.
    next = second;
    shell.rig->answer = kAnswerYes;
    frame.ToggleDataSource();
    QVERIFY(frame.dataSourceOpen());
    QCOMPARE(dialogs, 2);
    QCOMPARE(shell.rig->boxes.back().text,
             std::string("Do you want to open a different log file?"));
    QCOMPARE(shell.rig->core.log.FileName(), second);
    QVERIFY(ReadFile(first).find("\nLog file closed ") != std::string::npos);

    // Closing the source while logging asks whether to close the log. The yes answer is still set,
    // so the log closes and the second file gets its closing line.
    frame.ToggleDataSource();
    QCOMPARE(shell.rig->boxes.back().text,
             std::string("You are currently logging data.  Do you wish to close the log file?"));
    QVERIFY(!shell.rig->core.log.IsOpen());
    QVERIFY(ReadFile(second).find("\nLog file closed ") != std::string::npos);
  }

  void cancelledLogSettingsOpenNothing() {
    PtyShell shell(1);
    // Rejecting the settings dialog sends nothing and leaves no log open.
    shell.rig->onDialog = [](QDialog&) { return int(QDialog::Rejected); };
    QVERIFY(shell.Run(cmd::kOpenLogFile).empty());
    QVERIFY(!shell.rig->core.log.IsOpen());
  }

  void velkProgOpensOnlyWhileClosed() {
    PtyShell shell(1);
    QStringList titles;
    shell.rig->onDialog = [&](QDialog& d) {
      titles << d.windowTitle();
      return int(QDialog::Rejected);
    };
    // While the source is open, the launcher refuses with a box and opens no dialog. Once the
    // source is closed, the item is enabled and opens the VelkProg dialog.
    shell.frame->OnCommand(cmd::kVelkProg);
    QVERIFY(titles.isEmpty());
    QCOMPARE(shell.rig->boxes.back().text,
             std::string("Remove connection before launching VelkProg."));
    shell.frame->ToggleDataSource();
    QVERIFY(shell.frame->action(cmd::kVelkProg)->isEnabled());
    shell.frame->action(cmd::kVelkProg)->trigger();
    QCOMPARE(titles, QStringList{"VelkProg"});
  }

  void rawRecordingKeepsTheBytesAndReplaysTheSession() {
    PtyShell shell(1);
    CMainFrame& frame = *shell.frame;
    const std::string rawPath = shell.rig->dir.File("session.bin");
    const std::string logPath = shell.rig->dir.File("live.log");
    // Only the raw-file dialog gets a path; any other file dialog is cancelled.
    FileDialogAnswer files([&](const FileDialogRequest& r) {
      return r.title == CommandWiring::kRawFileTitle ? QString::fromStdString(rawPath) : QString();
    });
    QVERIFY(frame.action(cmd::kRecordRawData)->isEnabled());
    QVERIFY(!frame.action(cmd::kRecordRawData)->isChecked());
    // Starting the recording asks once, for a file to save, and checks the item.
    frame.action(cmd::kRecordRawData)->trigger();
    QVERIFY(frame.action(cmd::kRecordRawData)->isChecked());
    QCOMPARE(int(files.requests.size()), 1);
    QVERIFY(files.requests[0].forSaving);

    // What the program itself logs of the session, every loggable type.
    int all[256];
    // A selection of all ones logs every message type. That live log is what the replay below is
    // compared against.
    std::fill(std::begin(all), std::end(all), 1);
    shell.rig->core.log.SetSelection(all);
    QVERIFY(shell.rig->core.log.OpenPath(logPath, false));

    std::string written;
    // Each send writes to the master and adds the bytes to what the raw file should hold. It then
    // waits until the slave side is readable and runs one read poll.
    auto send = [&](const std::string& bytes) {
      written += bytes;
      QVERIFY(shell.pty.Write(bytes));
      QVERIFY(shell.pty.WaitSlaveReadable());
      shell.TickReads();
    };
    auto frameOf = [](const Payload& p) {
      const Bytes b = FrameBytes(p);
      return std::string(b.begin(), b.end());
    };
    const std::string version = "GSW2 2.3.0";
    Payload versionMessage{6};
    versionMessage.insert(versionMessage.end(), version.begin(), version.end());
    // A version message (id 6 followed by its text) and a second frame go out in one write.
    send(frameOf(versionMessage) + frameOf({11, 132}));
    // Half a frame, then the rest, with noise in between frames.
    const std::string ack = frameOf({11, 152});
    // Splitting after five bytes cuts inside the payload, since the header is four bytes. The rest
    // follows with two noise bytes, so the reader has to join the halves and skip the noise.
    send(ack.substr(0, 5));
    send(ack.substr(5) + std::string("\x01\xFF", 2));
    // A link command replaces the serial source; the recording follows it.
    shell.rig->onDialog = [](QDialog& d) {
      ClickSend(d);
      return d.result();
    };
    // The NMEA switch replaces the serial source. The item stays checked, so the recording carries
    // on with the new source.
    QCOMPARE(int(shell.Run(cmd::kSwitchToNmea).size()), 1);
    QVERIFY(frame.action(cmd::kRecordRawData)->isChecked());
    send("$GPGGA,1,2,3*00\r\n");

    // Stops with the data source.
    frame.ToggleDataSource();
    QVERIFY(!frame.action(cmd::kRecordRawData)->isChecked());
    QVERIFY(!frame.action(cmd::kRecordRawData)->isEnabled());
    // The log is closed before reading. The raw file must match every byte written, the split
    // frame and the noise included.
    shell.rig->core.log.CloseHeadless(false);
    QCOMPARE(ReadFile(rawPath), written);

    // The session's log without the notes the link commands write themselves.
    std::string live;
    {
      // Lines starting with "Sent MID_" are the link commands' own notes, which have no bytes in
      // the raw file, so they are dropped before comparing.
      std::istringstream lines(ReadFile(logPath));
      for (std::string line; std::getline(lines, line);)
        if (line.rfind("Sent MID_", 0) != 0) live += line + "\n";
    }
    QVERIFY2(live.find("SW Version: " + version) != std::string::npos, live.c_str());
    QVERIFY2(live.find("$GPGGA,1,2,3*00") != std::string::npos, live.c_str());
    // corvane-log replays the raw file with --all at generation 1, and its standard output must
    // equal the filtered live log line for line.
    QProcess replay;
    replay.start(QString(CORVANE_BIN_DIR) + "/corvane-log",
                 {"--all", "--generation", "1", QString::fromStdString(rawPath)});
    QVERIFY(replay.waitForFinished(30000));
    QCOMPARE(replay.exitCode(), 0);
    const std::string replayed = replay.readAllStandardOutput().toStdString();
    QVERIFY2(replayed == live, (replayed + "----\n" + live).c_str());
  }

  void rawRecordingStopsWithItsCommand() {
    PtyShell shell(1);
    const std::string rawPath = shell.rig->dir.File("short.bin");
    FileDialogAnswer files(
        [&](const FileDialogRequest&) { return QString::fromStdString(rawPath); });
    // The first trigger starts recording, so "abc" is kept. The second trigger stops it, so "def"
    // read afterwards is not. The item stays enabled, and only one file dialog was asked for.
    QAction* item = shell.frame->action(cmd::kRecordRawData);
    item->trigger();
    QVERIFY(shell.pty.Write(std::string("abc")));
    QVERIFY(shell.pty.WaitSlaveReadable());
    shell.TickReads();
    item->trigger();
    QVERIFY(!item->isChecked());
    QVERIFY(item->isEnabled());
    QVERIFY(shell.pty.Write(std::string("def")));
    QVERIFY(shell.pty.WaitSlaveReadable());
    shell.TickReads();
    QCOMPARE(ReadFile(rawPath), std::string("abc"));
    QCOMPARE(int(files.requests.size()), 1);
  }

  void rawRecordingThatCannotBeCreatedSaysSo() {
    PtyShell shell(1);
    FileDialogAnswer files([&](const FileDialogRequest&) {
      // A path inside a directory that does not exist, so the file cannot be created.
      return QString::fromStdString(shell.rig->dir.File("no/such/dir.bin"));
    });
    shell.frame->action(cmd::kRecordRawData)->trigger();
    // The item is not left checked, and a single box starts with kRawWriteFailed.
    QVERIFY(!shell.frame->action(cmd::kRecordRawData)->isChecked());
    QCOMPARE(int(shell.rig->boxes.size()), 1);
    QVERIFY(shell.rig->boxes[0].text.rfind(CommandWiring::kRawWriteFailed, 0) == 0);
  }

  // The whole road against the simulated receiver: binary data, an almanac polled into
  // a file and loaded back, NMEA and back to binary.
  void simulatorSession() {
    QProcess sim;
    // The simulator prints the port it serves as its first line on standard output.
    sim.start(QString(CORVANE_BIN_DIR) + "/corvane-sim", {"--generation", "2"});
    QVERIFY(sim.waitForStarted());
    // Stopper terminates the simulator on every way out of the test, including the early return of
    // a failed check, and kills it if it has not finished within 5 s.
    struct Stopper {
      QProcess& process;
      ~Stopper() {
        process.terminate();
        if (!process.waitForFinished(5000)) process.kill();
      }
    } stopper{sim};
    // Waits up to 50 times 100 ms, about five seconds, for that line.
    for (int i = 0; i < 50 && !sim.canReadLine(); ++i) sim.waitForReadyRead(100);
    QVERIFY(sim.canReadLine());
    const std::string port = sim.readLine().trimmed().toStdString();
    QVERIFY(!port.empty());

    ShellRig rig(SerialProfile(port));
    CMainFrame& frame = rig.MakeWired();
    // Waits go through realWaits here, where PtyShell drained the master in onWait instead.
    rig.services.realWaits = true;
    rig.core.state.RxSoftwareGeneration = 2;
    rig.core.state.autoDetection = 0;
    int all[256];
    std::fill(std::begin(all), std::end(all), 1);
    rig.core.log.SetSelection(all);
    frame.ToggleView(0, false);
    frame.ToggleDataSource();
    QVERIFY(frame.SerialSourceOpen());
    std::vector<ViewUpdate>& updates = RecordingView::Log();

    // Polls the read timers and the event loop every 20 ms until done holds or ms pass. It then
    // checks done once more, so a result that arrives on the last pass still counts.
    auto pump = [&](const std::function<bool()>& done, int ms) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
      while (std::chrono::steady_clock::now() < end) {
        std::map<int, int> now = rig.platform.running;
        for (const auto& [platformId, period] : now)
          if (period == CSerialSource::kReadPollMs) rig.timers.Tick(platformId, true);
        QCoreApplication::processEvents();
        if (done()) return true;
        QTest::qWait(20);
      }
      return done();
    };
    // Looks for a view update with hint 1 and a matching type at or after index from. Taking from
    // before a command ignores everything that came earlier.
    auto arrivedSince = [&](size_t from, const std::function<bool(int)>& type) {
      for (size_t i = from; i < updates.size(); ++i)
        if (updates[i].hint == 1 && type(updates[i].type)) return true;
      return false;
    };
    // Each step logs what the program receives into its own file.
    int step = 0;
    std::string stepLog;
    // Each step opens a fresh numbered log (step1.log, step2.log, and so on). endStep closes it
    // and returns its text, so each check sees only that step's traffic.
    auto beginStep = [&] {
      stepLog = rig.dir.File("step" + std::to_string(++step) + ".log");
      QVERIFY(rig.core.log.OpenPath(stepLog, false));
    };
    auto endStep = [&] {
      rig.core.log.CloseHeadless(false);
      return ReadFile(stepLog);
    };

    // Binary data flows.
    const bool flowing = pump([&] { return arrivedSince(0, [](int t) { return t == 2; }); }, 15000);
    QString seen;
    for (const ViewUpdate& u : updates) seen += QString::number(u.type) + " ";
    QVERIFY2(flowing, qPrintable(seen));

    // Poll the almanac into a file.
    const std::string almanac = rig.dir.File("sim.alm");
    {
      FileDialogAnswer files(
          [&](const FileDialogRequest&) { return QString::fromStdString(almanac); });
      beginStep();
      frame.action(cmd::kPollAlmanac)->trigger();
      const std::string written = "Almanac Data Written to:\n\n" + almanac;
      // Collection is done when the box naming the file appears. The step's log must then hold 32
      // almanac lines, and the file 37 lines including its collection-time header.
      QVERIFY(pump([&] { return !rig.boxes.empty() && rig.boxes.back().text == written; }, 15000));
      const std::string log = endStep();
      size_t lines = 0;
      for (size_t at = log.find("ALMANAC SVID:"); at != std::string::npos;
           at = log.find("ALMANAC SVID:", at + 1))
        ++lines;
      QCOMPARE(lines, size_t(32));
      const std::string file = ReadFile(almanac);
      QCOMPARE(std::count(file.begin(), file.end(), '\n'), 0L + 37);
      QVERIFY(file.find("// Almanac Collection Time(UTC): ") != std::string::npos);
    }

    // Load it back: the receiver acknowledges the set-almanac message.
    {
      FileDialogAnswer files(
          [&](const FileDialogRequest&) { return QString::fromStdString(almanac); });
      beginStep();
      const size_t from = updates.size();
      // Loads the same file back and waits for a type 11 or 12 update. The log must show an
      // acknowledgement of the set-almanac message and no Nak.
      frame.action(cmd::kSetAlmanac)->trigger();
      QVERIFY(pump([&] { return arrivedSince(from, [](int t) { return t == 11 || t == 12; }); },
                   10000));
      const std::string log = endStep();
      QVERIFY2(log.find("Ack: MID_SetAlmanac") != std::string::npos, log.c_str());
      QVERIFY2(log.find("Nak:") == std::string::npos, log.c_str());
      QVERIFY(rig.boxes.back().text.find("Format Error") == std::string::npos);
    }

    // Switch to NMEA with the dialog's defaults: sentences at 4800 baud.
    {
      rig.onDialog = [](QDialog& d) {
        ClickSend(d);
        return d.result();
      };
      beginStep();
      const size_t from = updates.size();
      frame.action(cmd::kSwitchToNmea)->trigger();
      // The profile is at 4800 as soon as the item has run. The test then waits for a type-255
      // update and for text-line mode, and the log must hold a $GP sentence.
      QCOMPARE(rig.profile.GetText("Data Sources", "MeasSerialBaud", ""), std::string("4800"));
      QVERIFY(pump([&] { return arrivedSince(from, [](int t) { return t == 255; }); }, 15000));
      QVERIFY(pump([&] { return frame.textLineMode(); }, 5000));
      const std::string log = endStep();
      QVERIFY2(log.find("\n$GP") != std::string::npos, log.c_str());
    }

    // And back to binary at 38400.
    {
      // Text mode is on now, so the Velk switch is enabled. It moves the profile to 38400 and
      // type-2 updates must follow; the simulator's standard error is added to the failure text.
      frame.UpdateCommandUI();
      QVERIFY(frame.action(cmd::kSwitchToVelk)->isEnabled());
      const size_t from = updates.size();
      frame.action(cmd::kSwitchToVelk)->trigger();
      QCOMPARE(rig.profile.GetText("Data Sources", "MeasSerialBaud", ""), std::string("38400"));
      const bool binary =
          pump([&] { return arrivedSince(from, [](int t) { return t == 2; }); }, 15000);
      QString seen;
      for (size_t i = from; i < updates.size(); ++i) seen += QString::number(updates[i].type) + " ";
      QVERIFY2(binary, qPrintable(seen + "\n" + sim.readAllStandardError()));
      QVERIFY(!frame.textLineMode());
    }
    // Closing the source ends the session and must leave the serial source closed.
    frame.ToggleDataSource();
    QVERIFY(!frame.SerialSourceOpen());
  }

 private:
  // Created in init and dropped in cleanup, so each test function has its own capture.
  std::unique_ptr<DialogMessageCapture> messages_;
};

QTEST_MAIN(CommandWiringTest)
#include "command_wiring_test.moc"
