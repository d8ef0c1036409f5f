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

  // Whether the fixes are kept for track files; a run that writes none keeps nothing.
  bool recordTrack = false;
  // Nothing ever waits for a client while data comes in, a replay as little as a live
  // port: a client that does not keep up loses whole sentences, counted per client.
  // Ends every wait early when it returns true (an interrupt).
  std::function<bool()> stop;
  // Before a run that should reach its first clients from the start: until `count`
  // clients are connected; false when `stop` said so first.
  bool WaitForClients(size_t count);
  // At the end of the run: serves the clients until each has taken what is queued for
  // it, has gone, or takes nothing for a while; what is left then counts as dropped.
  void Finish();
  // Waits up to `ms` on the server's sockets and serves them: the idle wait of the
  // live loop.
  void Serve(int ms);
  // On stderr: each client still connected that missed sentences, and the total
  // dropped since the server started (those of clients that left were told as they
  // left). Nothing when none was dropped.
  void ReportDrops() const;

  // Writes the track files asked for; false after naming each failure on stderr.
  bool WriteTracks(const std::string& gpx, const std::string& kml, const std::string& csv) const;
  const TrackRecorder& track() const { return track_; }
  NmeaTcpServer& server() { return server_; }

 private:
  RecordTaps& taps_;
  int tap_ = 0;
  NmeaTcpServer server_;
  TrackRecorder track_;
  std::string address_;
};
