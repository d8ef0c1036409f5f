/*
 * Connects the decoded records to the NMEA server and the track recorder. The constructor adds one
 * tap to RecordTaps, and the destructor removes it. Each record goes to the track when
 * `recordTrack` is set, and is sent as NMEA while the server runs. StartServer must come first for
 * ListenText, WaitForClients and Finish to do anything. At the end of a run, main calls Finish,
 * ReportDrops, the server's Stop and WriteTracks, in that order.
 */
#include "cli/network_and_track_outputs.h"

#include <chrono>
#include <cstdio>

#include "document/nmea_record_output.h"
#include "document/track_files.h"
#include "feeds/record_taps.h"
#include "protocol/program_state.h"

namespace {
// Longest single wait in WaitForClients and Finish, so `stop` is checked at least this often.
constexpr int kServeMs = 100;
// At the end, a client that has taken nothing for this long is not reading.
constexpr int kStalledMs = 2000;

// `when` goes straight after the peer: with " left" the line reads "NMEA client PEER left: 3
// sentences dropped".
void SayDropped(const NmeaClientStats& client, const char* when) {
  std::fprintf(stderr, "corvane-log: NMEA client %s%s: %llu sentences dropped\n",
               client.peer.c_str(), when, static_cast<unsigned long long>(client.droppedSentences));
}
}  // namespace

NetworkAndTrackOutputs::NetworkAndTrackOutputs(RecordTaps& taps) : taps_(taps) {
  // The track takes the record first, so tracks are kept with or without a server. PollOnce with 0
  // hands queued sentences to the sockets without holding up decoding.
  tap_ = taps_.Add([this](const MessageRecord& record, const ProgramState& state) {
    if (recordTrack) track_.Take(record, state.RxSoftwareGeneration);
    if (!server_.Running()) return;
    SendRecordAsNmea(server_, record, state);
    PollOnce(server_, 0);
  });
  // Drops of a client that leaves are said here, because ReportDrops only walks the clients still
  // connected.
  server_.onClientGone = [](const NmeaClientStats& client) {
    if (client.droppedSentences > 0) SayDropped(client, " left");
  };
}

// The tap's lambda captures `this`, so it must be gone before the members it uses are destroyed.
NetworkAndTrackOutputs::~NetworkAndTrackOutputs() {
  taps_.Remove(tap_);
}

std::string NetworkAndTrackOutputs::StartServer(const std::string& listen) {
  std::string address, error;
  uint16_t port = 0;
  // On a parse error, `address_` and the server are left untouched.
  if (!ParseListenAddress(listen, &address, &port, &error)) return error;
  address_ = address;
  return server_.Start(address, port);
}

std::string NetworkAndTrackOutputs::ListenText() const {
  // An IPv6 address holds colons, so it is bracketed to keep the port separator clear: "::1" gives
  // "[::1]:PORT".
  const bool v6 = address_.find(':') != std::string::npos;
  return (v6 ? "[" + address_ + "]" : address_) + ":" + std::to_string(server_.Port());
}

bool NetworkAndTrackOutputs::WaitForClients(size_t count) {
  while (server_.ClientCount() < count) {
    if (stop && stop()) return false;
    // A poll error ends the wait as a failure, the same as `stop`.
    if (PollOnce(server_, kServeMs) < 0) return false;
  }
  return true;
}

void NetworkAndTrackOutputs::Finish() {
  if (!server_.Running()) return;
  using Clock = std::chrono::steady_clock;
  // Progress is the total of sentBytes over all clients. For example, if it stays at 1000 for
  // kStalledMs while bytes are still queued, the loop gives up.
  uint64_t taken = 0;
  Clock::time_point progress = Clock::now();
  while (!(stop && stop())) {
    uint64_t sent = 0;
    bool queued = false;
    for (const NmeaClientStats& client : server_.Clients()) {
      sent += client.sentBytes;
      queued = queued || client.queuedBytes > 0;
    }
    if (!queued) break;
    // Clients that leave take their counts along: any change is progress.
    if (sent != taken) progress = Clock::now();
    taken = sent;
    if (Clock::now() - progress >= std::chrono::milliseconds(kStalledMs)) break;
    if (PollOnce(server_, kServeMs) < 0) break;
  }
  // Whatever the loop left queued is discarded here and counted as dropped.
  server_.DropQueued();
}

void NetworkAndTrackOutputs::Serve(int ms) {
  PollOnce(server_, ms);
}

void NetworkAndTrackOutputs::ReportDrops() const {
  if (server_.DroppedSentences() == 0) return;
  for (const NmeaClientStats& client : server_.Clients())
    if (client.droppedSentences > 0) SayDropped(client, "");
  std::fprintf(stderr,
               "corvane-log: %llu NMEA sentences dropped for network clients that did not "
               "keep up\n",
               static_cast<unsigned long long>(server_.DroppedSentences()));
}

bool NetworkAndTrackOutputs::WriteTracks(const std::string& gpx, const std::string& kml,
                                         const std::string& csv) const {
  bool ok = true;
  // Each path is paired with its format. An empty path is skipped, and one failed file does not
  // stop the others being written.
  const std::pair<const std::string*, TrackFormat> files[] = {
      {&gpx, TrackFormat::kGpx}, {&kml, TrackFormat::kKml}, {&csv, TrackFormat::kCsv}};
  for (const auto& [path, format] : files) {
    if (path->empty()) continue;
    const std::string error = WriteTrackFile(*path, format, track_.Points());
    if (error.empty()) continue;
    std::fprintf(stderr, "corvane-log: %s\n", error.c_str());
    ok = false;
  }
  return ok;
}
