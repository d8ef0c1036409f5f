/*
 * Each measured record goes to the track recorder and, while the NMEA server runs, out to its TCP
 * clients; the socket notifiers and the client-count label are then refreshed. The constructor
 * registers that tap with the core and the destructor removes it, so the lambda is not called on a
 * destroyed object. Start and the network dialog both end in Apply, which restarts the server from
 * settings. Track export takes the file format from a recognised extension in the typed name, else
 * from the chosen filter.
 */
#include "app/session_outputs.h"

#include <QFileDialog>

#include "app/socket_notifier_watch.h"
#include "document/nmea_record_output.h"
#include "document/track_files.h"
#include "feeds/program_core.h"
#include "platform/app_services.h"

const QString SessionOutputs::kGpxFilter = QStringLiteral("GPX files (*.gpx)");
const QString SessionOutputs::kKmlFilter = QStringLiteral("KML files (*.kml)");
const QString SessionOutputs::kCsvFilter = QStringLiteral("CSV files (*.csv)");

SessionOutputs::SessionOutputs(ProgramCore& core, Profile& profile, AppServices& services)
    : core_(core), profile_(profile), services_(services) {
  clientCount_ = new QLabel;
  clientCount_->setObjectName(QStringLiteral("nmeaClientCount"));
  clientCount_->hide();
  // The watch is built before the tap is registered, because the tap calls watch_->Refresh() on
  // every record.
  watch_ = std::make_unique<SocketNotifierWatch>(server_, [this] { ShowClientCount(); });
  tap_ = core_.recordTaps.Add([this](const MessageRecord& record, const ProgramState& state) {
    // Fixes are recorded whether or not the server runs, so a track can be exported without
    // network output.
    track_.Take(record, state.RxSoftwareGeneration);
    if (!server_.Running()) return;
    SendRecordAsNmea(server_, record, state);
    // Sending may leave bytes queued (write interest) or find clients gone.
    watch_->Refresh();
    ShowClientCount();
  });
  // These defaults show a real modal dialog and save-file chooser; tests replace both members.
  execDialog = [](QDialog& dialog) { return dialog.exec(); };
  chooseExportFile = [](QWidget* parent, QString* filter) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Export Track"), QString(),
                                        kGpxFilter + ";;" + kKmlFilter + ";;" + kCsvFilter, filter);
  };
}

SessionOutputs::~SessionOutputs() {
  core_.recordTaps.Remove(tap_);
  // Once added to a window the label has a parent that deletes it, and QPointer turns null when
  // that happens, so it is deleted here only while it is still unowned.
  if (clientCount_ && !clientCount_->parent()) delete clientCount_;
}

void SessionOutputs::Start() {
  Apply(NetworkOutputSettings::Load(profile_));
}

void SessionOutputs::RunNetworkDialog(QWidget* parent) {
  NetworkOutputDialog dialog(NetworkOutputSettings::Load(profile_), parent);
  if (execDialog(dialog) != QDialog::Accepted) return;
  const NetworkOutputSettings settings = dialog.Settings();
  settings.Save(profile_);
  Apply(settings);
}

void SessionOutputs::Apply(const NetworkOutputSettings& settings) {
  // Stopping first lets a changed address or port take effect, and leaves the server off when the
  // settings disable it.
  server_.Stop();
  if (settings.enabled) {
    const std::string error = server_.Start(settings.address, static_cast<uint16_t>(settings.port));
    if (!error.empty()) {
      services_.MessageBox("Cannot start the NMEA network output\n" + error, kBoxIconExclamation);
    }
  }
  // Starting or stopping changes the descriptor set, so the notifiers are rebuilt and the label is
  // shown or hidden to match.
  watch_->Refresh();
  ShowClientCount();
}

void SessionOutputs::ShowClientCount() {
  if (!clientCount_) return;
  clientCount_->setVisible(server_.Running());
  const QString text = QStringLiteral("NMEA clients: %1").arg(server_.ClientCount());
  // This runs after every record, so the label is only touched when the count text actually
  // differs.
  if (clientCount_->text() != text) clientCount_->setText(text);
}

void SessionOutputs::ExportTrack(QWidget* parent) {
  // GPX is preselected; the chooser writes back whichever filter the user picked.
  QString filter = kGpxFilter;
  const QString path = chooseExportFile(parent, &filter);
  if (path.isEmpty()) return;
  ExportTrackTo(path, filter);
}

std::string SessionOutputs::ExportTrackTo(const QString& path, const QString& filter) {
  TrackFormat format = TrackFormat::kGpx;
  if (filter == kKmlFilter) format = TrackFormat::kKml;
  if (filter == kCsvFilter) format = TrackFormat::kCsv;
  // A name without one of the three extensions gets the filter's.
  std::string file = path.toStdString();
  // A recognised extension in the name overrides the filter: "route.kml" saved under the GPX
  // filter is written as KML, while "route" under the CSV filter becomes "route.csv".
  TrackFormat named;
  if (!TrackFormatForFile(file, &named)) {
    file += format == TrackFormat::kGpx ? ".gpx" : format == TrackFormat::kKml ? ".kml" : ".csv";
  } else {
    format = named;
  }
  const std::string error = WriteTrackFile(file, format, track_.Points());
  if (!error.empty()) {
    services_.MessageBox("Cannot export the track\n" + error, kBoxIconExclamation);
  }
  return error;
}
