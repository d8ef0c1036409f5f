#include "cli/network_and_track_outputs.h"

#include <cstdio>

#include "document/nmea_record_output.h"
#include "document/track_files.h"
#include "feeds/record_taps.h"
#include "protocol/program_state.h"

namespace {
constexpr int kServeMs = 100;
}  // namespace

NetworkAndTrackOutputs::NetworkAndTrackOutputs(RecordTaps& taps) : taps_(taps) {
  tap_ = taps_.Add([this](const MessageRecord& record, const ProgramState& state) {
    track_.Take(record, state.RxSoftwareGeneration);
    if (!server_.Running()) return;
    SendRecordAsNmea(server_, record, state);
    if (pace_)
      Drain();
    else
      PollOnce(server_, 0);
  });
}

NetworkAndTrackOutputs::~NetworkAndTrackOutputs() {
  taps_.Remove(tap_);
}

std::string NetworkAndTrackOutputs::StartServer(const std::string& listen) {
  std::string address, error;
  uint16_t port = 0;
  if (!ParseListenAddress(listen, &address, &port, &error)) return error;
  address_ = address;
  return server_.Start(address, port);
}

std::string NetworkAndTrackOutputs::ListenText() const {
  const bool v6 = address_.find(':') != std::string::npos;
  return (v6 ? "[" + address_ + "]" : address_) + ":" + std::to_string(server_.Port());
}

bool NetworkAndTrackOutputs::WaitForClient() {
  while (server_.ClientCount() == 0) {
    if (stop && stop()) return false;
    if (PollOnce(server_, kServeMs) < 0) return false;
  }
  return true;
}

bool NetworkAndTrackOutputs::Queued() const {
  for (const NmeaClientStats& client : server_.Clients())
    if (client.queuedBytes > 0) return true;
  return false;
}

void NetworkAndTrackOutputs::Drain() {
  PollOnce(server_, 0);
  while (Queued()) {
    if (stop && stop()) return;
    if (PollOnce(server_, kServeMs) < 0) return;
  }
}

void NetworkAndTrackOutputs::Serve(int ms) {
  PollOnce(server_, ms);
}

bool NetworkAndTrackOutputs::WriteTracks(const std::string& gpx, const std::string& kml,
                                         const std::string& csv) const {
  bool ok = true;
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
