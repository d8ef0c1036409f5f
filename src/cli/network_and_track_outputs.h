// What corvane-log hands on besides its log: NMEA sentences to TCP clients while it
// decodes, and the track of the navigation fixes written at the end.
#pragma once

#include <functional>
#include <string>

#include "document/track_recorder.h"
#include "platform/nmea_tcp_server.h"

class RecordTaps;

class NetworkAndTrackOutputs {
 public:
  explicit NetworkAndTrackOutputs(RecordTaps& taps);
  ~NetworkAndTrackOutputs();
  NetworkAndTrackOutputs(const NetworkAndTrackOutputs&) = delete;
  NetworkAndTrackOutputs& operator=(const NetworkAndTrackOutputs&) = delete;

  // "[ADDR:]PORT"; empty on success, else the reason.
  std::string StartServer(const std::string& listen);
  bool ServerRunning() const { return server_.Running(); }
  // "127.0.0.1:10110", with the port actually bound.
  std::string ListenText() const;

  // A file replay has no time to keep, so it waits for its first client and then
  // for every client to take each record's sentences: nothing of the file is lost.
  // A live receiver does not wait; slow clients lose sentences instead.
  void PaceToClients(bool pace) { pace_ = pace; }
  // Ends every wait early when it returns true (an interrupt).
  std::function<bool()> stop;
  // False when `stop` said so first.
  bool WaitForClient();
  // Until every client has taken what is queued for it, or has gone.
  void Drain();
  // Waits up to `ms` on the server's sockets and serves them: the idle wait of the
  // live loop.
  void Serve(int ms);

  // Writes the track files asked for; false after naming each failure on stderr.
  bool WriteTracks(const std::string& gpx, const std::string& kml, const std::string& csv) const;
  const TrackRecorder& track() const { return track_; }
  NmeaTcpServer& server() { return server_; }

 private:
  bool Queued() const;

  RecordTaps& taps_;
  int tap_ = 0;
  NmeaTcpServer server_;
  TrackRecorder track_;
  bool pace_ = false;
  std::string address_;
};
