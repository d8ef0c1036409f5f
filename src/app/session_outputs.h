// What the desktop program hands on from the measured records besides its views: NMEA
// sentences to TCP clients and the session's track for "Export Track...".
#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "app/network_output_dialog.h"
#include "document/track_recorder.h"
#include "platform/nmea_tcp_server.h"

class AppServices;
class Profile;
class ProgramCore;
class QWidget;
class SocketNotifierWatch;

class SessionOutputs {
 public:
  SessionOutputs(ProgramCore& core, Profile& profile, AppServices& services);
  ~SessionOutputs();
  SessionOutputs(const SessionOutputs&) = delete;
  SessionOutputs& operator=(const SessionOutputs&) = delete;

  // Starts the server when the profile says so; a failure is reported, not fatal.
  void Start();
  // "Network Output...": on OK the settings are saved and the server follows them.
  void RunNetworkDialog(QWidget* parent);
  // "Export Track...": asks for a file and writes the session's fixes in the format
  // of the chosen filter.
  void ExportTrack(QWidget* parent);
  // Empty on success, else the reason, already shown to the user.
  std::string ExportTrackTo(const QString& path, const QString& filter);

  // For the status bar: "NMEA clients: n" while the server runs, hidden otherwise.
  // Whoever adds it to a window owns it from then on.
  QLabel* clientCountLabel() { return clientCount_; }
  NmeaTcpServer& server() { return server_; }
  const TrackRecorder& track() const { return track_; }

  // Test hooks: the dialog runner and the save-file chooser (path and chosen filter;
  // empty path when cancelled).
  std::function<int(QDialog&)> execDialog;
  std::function<QString(QWidget* parent, QString* filter)> chooseExportFile;

  static const QString kGpxFilter, kKmlFilter, kCsvFilter;

 private:
  void Apply(const NetworkOutputSettings& settings);
  void ShowClientCount();

  ProgramCore& core_;
  Profile& profile_;
  AppServices& services_;
  NmeaTcpServer server_;
  TrackRecorder track_;
  std::unique_ptr<SocketNotifierWatch> watch_;
  QPointer<QLabel> clientCount_;
  int tap_ = 0;
};
