// Network output and track export of the desktop program: the dialog's settings in the
// profile, the server driven by socket notifiers with its client count in the status
// bar, and the session's fixes written in the chosen format.
#include "app/session_outputs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QtTest>
#include <memory>

#include "app/main_frame.h"
#include "app/monitor_app.h"
#include "fake_app_services.h"
#include "fake_clock.h"
#include "fake_timer_service.h"
#include "feeds/program_core.h"
#include "navigation_track.h"
#include "platform/memory_profile.h"
#include "tcp_test_client.h"
#include "temp_dir.h"

namespace {

// Upper bound, in milliseconds, for each wait on sockets and the event loop.
constexpr int kDeadlineMs = 20000;

// A port nobody listens on at the moment.
uint16_t FreePort() {
  // Port 0 asks the system to pick a port; a non-empty text from Start counts as failure and
  // yields 0. The number returned belongs to a probe server that ends with this function.
  NmeaTcpServer probe;
  if (!probe.Start("127.0.0.1", 0).empty()) return 0;
  return probe.Port();
}

// The fakes are declared before core and outputs, so they are built first and destroyed last;
// outputs, declared after core, is destroyed before core.
struct Rig {
  MemoryProfile profile;
  FakeClock clock;
  FakeTimerService timers;
  FakeAppServices services;
  TempDir dir;
  std::unique_ptr<ProgramCore> core;
  std::unique_ptr<SessionOutputs> outputs;

  Rig() {
    // The core's trace goes to trace.log inside the temp dir, which is removed with the rig.
    core = std::make_unique<ProgramCore>(profile, clock, timers, services, dir.File("trace.log"));
    outputs = std::make_unique<SessionOutputs>(*core, profile, services);
  }
  // Sets generation 2, then passes each record through recordTaps with the core state; this is the
  // path by which the outputs receive fixes.
  void Feed(const std::vector<MessageRecord>& records) {
    core->state.RxSoftwareGeneration = 2;
    for (const MessageRecord& r : records) core->recordTaps.Take(r, core->state);
  }
};

// A line passes only if it starts with '$' and ends in '*' plus exactly two hex digits that equal
// the XOR of every byte between them; for example "$A*41" passes because 'A' is 0x41.
bool ChecksumOk(const std::string& line) {
  const size_t star = line.rfind('*');
  if (line.empty() || line[0] != '$' || star == std::string::npos || star + 3 != line.size())
    return false;
  unsigned sum = 0;
  for (size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
  return std::stoul(line.substr(star + 1), nullptr, 16) == sum;
}

// Splits on CRLF; a trailing piece without CRLF is dropped, so a partly received line is never
// counted.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// Reads while the event loop runs the server, until `count` lines have come.
bool ReadLines(NmeaTestClient& client, size_t count) {
  return QTest::qWaitFor(
      [&] {
        client.Read(0);
        return Lines(client.received).size() >= count;
      },
      kDeadlineMs);
}

}  // namespace

class SessionOutputsTest : public QObject {
  Q_OBJECT

 private slots:
  // Accepting the dialog must write the profile and start the server; declining it later must stop
  // the server and hide the count.
  void dialogSavesTheSettingsAndTheServerFollowsThem() {
    Rig rig;
    rig.outputs->Start();
    QVERIFY(!rig.outputs->server().Running());
    const uint16_t port = FreePort();
    QVERIFY(port != 0);
    // The hook stands in for running the dialog modally; if a default differs it rejects, and the
    // profile checks that follow then fail.
    rig.outputs->execDialog = [&](QDialog& d) {
      auto& dialog = static_cast<NetworkOutputDialog&>(d);
      // Defaults: off, this machine only, the customary port.
      if (dialog.enabledBox()->isChecked() || dialog.addressEdit()->text() != "127.0.0.1" ||
          dialog.portBox()->value() != 10110)
        return static_cast<int>(QDialog::Rejected);
      dialog.enabledBox()->setChecked(true);
      dialog.portBox()->setValue(port);
      dialog.accept();
      return dialog.result();
    };
    rig.outputs->RunNetworkDialog(nullptr);
    QCOMPARE(rig.profile.GetInt("Network Output", "Enabled", 0), 1);
    QCOMPARE(rig.profile.GetText("Network Output", "Address", ""), std::string("127.0.0.1"));
    QCOMPARE(rig.profile.GetInt("Network Output", "Port", 0), static_cast<int>(port));
    QVERIFY(rig.outputs->server().Running());
    QCOMPARE(rig.outputs->server().Port(), port);
    QLabel* count = rig.outputs->clientCountLabel();
    QVERIFY(!count->isHidden());

    // Clients come and go through the notifiers alone, and the count follows.
    auto first = std::make_unique<NmeaTestClient>(port);
    NmeaTestClient second(port);
    QVERIFY(first->connected() && second.connected());
    // The count changes only after the event loop has accepted both connections, hence the polling
    // compare.
    QTRY_COMPARE_WITH_TIMEOUT(count->text(), QStringLiteral("NMEA clients: 2"), kDeadlineMs);
    rig.Feed(NavigationLoop(48.1, 11.5, 3));
    // Three records at four sentences each give 12 lines.
    QVERIFY(ReadLines(second, 12));
    for (const std::string& line : Lines(second.received)) QVERIFY2(ChecksumOk(line), line.c_str());
    // Destroying the first client closes its socket, and the count drops to 1.
    first.reset();
    QTRY_COMPARE_WITH_TIMEOUT(count->text(), QStringLiteral("NMEA clients: 1"), kDeadlineMs);

    // Turned off in the dialog: the server stops and the count goes away.
    rig.outputs->execDialog = [](QDialog& d) {
      static_cast<NetworkOutputDialog&>(d).enabledBox()->setChecked(false);
      d.accept();
      return d.result();
    };
    rig.outputs->RunNetworkDialog(nullptr);
    QVERIFY(!rig.outputs->server().Running());
    QVERIFY(count->isHidden());
    QCOMPARE(rig.profile.GetInt("Network Output", "Enabled", 1), 0);
  }

  // Both clients are made with 2048 as their second argument, the small receive windows the note
  // below refers to; one of them is never read.
  void aClientThatNeverReadsHoldsUpNobody() {
    Rig rig;
    const uint16_t port = FreePort();
    rig.profile.WriteInt("Network Output", "Enabled", 1);
    rig.profile.WriteInt("Network Output", "Port", port);
    rig.outputs->Start();
    QVERIFY(rig.outputs->server().Running());
    NmeaTestClient stalled(port, 2048);
    NmeaTestClient reader(port, 2048);
    QTRY_COMPARE_WITH_TIMEOUT(rig.outputs->server().ClientCount(), size_t{2}, kDeadlineMs);
    // Batches larger than the small receive windows, served by the event loop alone.
    const std::vector<MessageRecord> records = NavigationLoop(48.1, 11.5, 200);
    size_t sentences = 0;
    for (int batch = 0; batch < 8; ++batch) {
      rig.Feed(records);
      // Each record yields four sentences, so after 8 batches of 200 records the reader expects
      // 6400 lines.
      sentences += 4 * records.size();
      QVERIFY(QTest::qWaitFor(
          [&] {
            reader.Read(0);
            return static_cast<size_t>(std::count(reader.received.begin(), reader.received.end(),
                                                  '\n')) >= sentences;
          },
          kDeadlineMs));
    }
    const std::vector<std::string> lines = Lines(reader.received);
    // Exact equality shows the reader lost and duplicated nothing while the other client stalled.
    QCOMPARE(lines.size(), sentences);
    for (const std::string& line : lines) QVERIFY2(ChecksumOk(line), line.c_str());
    // The client that never reads is still connected, losing only its own sentences.
    QCOMPARE(rig.outputs->server().ClientCount(), size_t{2});
  }

  // Host names and partial addresses are refused; the IPv4 any-address and IPv6 loopback, with or
  // without brackets, are accepted.
  void dialogRefusesAnAddressItCannotListenOn_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("name") << "localhost" << false;
    QTest::newRow("partial") << "127.0.0" << false;
    QTest::newRow("every network") << "0.0.0.0" << true;
    QTest::newRow("IPv6 loopback") << "::1" << true;
    QTest::newRow("IPv6 in brackets") << "[::1]" << true;
  }
  void dialogRefusesAnAddressItCannotListenOn() {
    QFETCH(QString, address);
    QFETCH(bool, accepted);
    NetworkOutputSettings settings;
    settings.address = "127.0.0.1";
    settings.port = 10110;
    NetworkOutputDialog dialog(settings);
    QString refusal;
    // Captures the refusal text instead of showing a box; it stays empty when the address is
    // accepted.
    dialog.refuse = [&](const QString& text) { refusal = text; };
    dialog.addressEdit()->setText(address);
    dialog.accept();
    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    QCOMPARE(refusal.isEmpty(), accepted);
    // An accepted bracketed address is stored without its brackets.
    if (accepted) QVERIFY(dialog.Settings().address.find('[') == std::string::npos);
  }

  // Another server already holds the port, so Start fails and exactly one box reports address:port
  // and the words "in use".
  void aPortInUseIsReportedWithItsReason() {
    Rig rig;
    NmeaTcpServer other;
    QCOMPARE(other.Start("127.0.0.1", 0), std::string());
    rig.profile.WriteInt("Network Output", "Enabled", 1);
    rig.profile.WriteInt("Network Output", "Port", other.Port());
    rig.outputs->Start();
    QVERIFY(!rig.outputs->server().Running());
    QCOMPARE(rig.services.boxes.size(), size_t{1});
    const std::string& text = rig.services.boxes[0].text;
    QVERIFY2(text.find("127.0.0.1:" + std::to_string(other.Port())) != std::string::npos,
             text.c_str());
    QVERIFY2(text.find("in use") != std::string::npos, text.c_str());
  }

  void exportWritesTheSessionFixesInTheChosenFormat_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("start");
    QTest::newRow("gpx by filter") << "track" << SessionOutputs::kGpxFilter << "track.gpx"
                                   << "<?xml";
    QTest::newRow("kml by filter") << "track" << SessionOutputs::kKmlFilter << "track.kml"
                                   << "<?xml";
    QTest::newRow("csv by filter") << "track" << SessionOutputs::kCsvFilter << "track.csv"
                                   << "UTC";
    // A name that says its format keeps it whatever filter was showing.
    QTest::newRow("name wins") << "t.csv" << SessionOutputs::kGpxFilter << "t.csv"
                               << "UTC";
  }
  void exportWritesTheSessionFixesInTheChosenFormat() {
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(QString, start);
    Rig rig;
    rig.Feed(NavigationLoop(48.1, 11.5, 6));
    QCOMPARE(rig.outputs->track().Points().size(), size_t{6});
    const QString path = QString::fromStdString(rig.dir.File(name.toStdString()));
    // The hook reports the filter chosen in the file dialog and returns the typed path, which may
    // lack an extension.
    rig.outputs->chooseExportFile = [&](QWidget*, QString* chosen) {
      *chosen = filter;
      return path;
    };
    rig.outputs->ExportTrack(nullptr);
    QVERIFY(rig.services.boxes.empty());
    // A bare name gets its extension from the filter, for example "track" with the GPX filter
    // becomes track.gpx, while "t.csv" keeps its own extension.
    const std::string text = TempDir::Read(rig.dir.File(written.toStdString()));
    QVERIFY2(text.rfind(start.toStdString(), 0) == 0, text.c_str());
    const bool kml = written.endsWith(".kml");
    QCOMPARE(text.find("<kml") != std::string::npos, kml);
    QCOMPARE(text.find("<gpx") != std::string::npos, written.endsWith(".gpx"));
    // Seven lines: the header starting "UTC" and one line for each of the six fixes.
    if (written.endsWith(".csv")) QCOMPARE(std::count(text.begin(), text.end(), '\n'), 7L);
  }

  // The directory does not exist, so the write fails; the error is returned and one box names the
  // path and the system's "No such file" reason.
  void aFailedExportNamesTheFileAndKeepsNothingHalfWritten() {
    Rig rig;
    rig.Feed(NavigationLoop(48.1, 11.5, 3));
    const std::string path = rig.dir.File("missing/track.gpx");
    const std::string error =
        rig.outputs->ExportTrackTo(QString::fromStdString(path), SessionOutputs::kGpxFilter);
    QVERIFY(!error.empty());
    QCOMPARE(rig.services.boxes.size(), size_t{1});
    const std::string& text = rig.services.boxes[0].text;
    QVERIFY2(text.find(path) != std::string::npos, text.c_str());
    QVERIFY2(text.find("No such file") != std::string::npos, text.c_str());
  }

  // Starts the whole program from a profile with DataSource=0 and network output enabled on a free
  // port, checks the first menu and the status bar count, then waits for a GGA sentence.
  void theProgramServesItsRecordsFromTheMenuSettings() {
    TempDir dir;
    const uint16_t port = FreePort();
    const std::string profile =
        dir.Write("p.ini", "[Data Sources]\nDataSource=0\n[Network Output]\nEnabled=1\nPort=" +
                               std::to_string(port) + "\n");
    MonitorOptions options = MonitorOptions::Parse({"corvane", "--profile", profile});
    CMonitorApp app(options);
    QVERIFY(app.StartUnattended({}));
    QStringList setup;
    // Only enabled, non-separator items of the menu bar's first menu are collected.
    for (QAction* item : app.mainFrame()->menuBar()->actions().first()->menu()->actions())
      if (!item->isSeparator() && item->isEnabled()) setup << item->text();
    QVERIFY2(setup.contains("&Network Output...") && setup.contains("Export &Track..."),
             qPrintable(setup.join('|')));
    auto* count = app.mainFrame()->statusBar()->findChild<QLabel*>("nmeaClientCount");
    QVERIFY(count);
    NmeaTestClient client(port);
    QVERIFY(client.connected());
    QTRY_COMPARE_WITH_TIMEOUT(count->text(), QStringLiteral("NMEA clients: 1"), kDeadlineMs);
    // The random data source yields navigation records: they arrive as sentences.
    QVERIFY(QTest::qWaitFor(
        [&] {
          client.Read(0);
          return client.received.find("$GPGGA,") != std::string::npos;
        },
        kDeadlineMs));
  }
};

QTEST_MAIN(SessionOutputsTest)
#include "session_outputs_test.moc"
