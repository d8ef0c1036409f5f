// The measured feed opened on a pseudo-terminal, for the command senders: collects
// what reaches the master side and keeps one ordered trace of what a procedure does
// around it (settings written, waits, title rebuilds, message boxes, port opens and
// closes, log texts). Waits are recorded, not waited; at each one the master side is
// read until it has been quiet a moment, so bytes are taken before a close of the
// port could purge them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_app_services.h"
#include "fake_clock.h"
#include "fake_timer_service.h"
#include "feeds/measured_feed.h"
#include "feeds/program_core.h"
#include "feeds/serial_source.h"
#include "platform/memory_profile.h"
#include "platform/pseudo_terminal.h"
#include "protocol/frame_receiver.h"
#include "temp_dir.h"

// One ordered list of what happened, shared by the recording fakes below.
struct CommandTrace {
  std::vector<std::string> events;
  std::function<void()> beforeEvent;

  void Add(const std::string& event) {
    if (beforeEvent) beforeEvent();
    events.push_back(event);
  }
};

class TracingServices : public FakeAppServices {
 public:
  explicit TracingServices(CommandTrace& trace) : trace_(trace) {}
  void BusyWait(int ms) override {
    if (onWait) onWait();
    FakeAppServices::BusyWait(ms);
    trace_.Add("wait " + std::to_string(ms));
  }
  void UpdateTitle() override {
    FakeAppServices::UpdateTitle();
    trace_.Add("title");
  }
  int MessageBox(const std::string& text, int style) override {
    trace_.Add("box " + text);
    return FakeAppServices::MessageBox(text, style);
  }
  std::function<void()> onWait;

 private:
  CommandTrace& trace_;
};

class TracingProfile : public MemoryProfile {
 public:
  explicit TracingProfile(CommandTrace& trace) : trace_(trace) {}
  bool WriteText(const std::string& section, const std::string& key,
                 const std::string& value) override {
    if (tracing) trace_.Add("set " + key + "=" + value);
    return MemoryProfile::WriteText(section, key, value);
  }
  bool tracing = false;

 private:
  CommandTrace& trace_;
};

// A serial source starts its watchdog when its port opens and cancels it when the
// port closes: those mark the opens and closes in the trace.
class TracingTimers : public FakeTimerService {
 public:
  explicit TracingTimers(CommandTrace& trace) : trace_(trace) {}
  int Register(int kind, CTimerClient* client, int periodMs) override {
    if (kind == kTimerWatchdog) trace_.Add("open " + (portSpeed ? portSpeed() : std::string()));
    return FakeTimerService::Register(kind, client, periodMs);
  }
  void Cancel(int id) override {
    auto it = active.find(id);
    if (it != active.end() && it->second.kind == kTimerWatchdog) trace_.Add("close");
    FakeTimerService::Cancel(id);
  }
  std::function<std::string()> portSpeed;

 private:
  CommandTrace& trace_;
};

struct SerialCommandFixture {
  CommandTrace trace;
  TracingProfile profile{trace};
  FakeClock clock;
  TracingTimers timers{trace};
  TracingServices services{trace};
  TempDir dir;
  PseudoTerminal pty;
  std::string portPath = dir.File("ttyGPS");
  std::unique_ptr<ProgramCore> core;
  std::unique_ptr<CMeasuredFeed> feed;
  std::FILE* logFile = nullptr;
  size_t logSeen = 0;
  // Everything the master side has read so far, and the part not yet claimed.
  std::string wire;
  size_t wireTaken = 0;   // by TakeWire
  size_t wireTraced = 0;  // by the trace

  explicit SerialCommandFixture(const std::string& baud = "19200") {
    EXPECT_EQ(pty.Open(portPath), "");
    profile.WriteInt("Data Sources", "DataSource", 1);
    profile.WriteInt("Data Sources", "MeasSource", 1);
    profile.WriteText("Data Sources", "MeasSerialPort", portPath);
    profile.WriteText("Data Sources", "MeasSerialBaud", baud);
    core = std::make_unique<ProgramCore>(profile, clock, timers, services, dir.File("trace.log"));
    services.noticeArmed = &core->state.noticeArmed;
    feed = std::make_unique<CMeasuredFeed>(core->context);
    timers.portSpeed = [this] { return std::to_string(pty.SlaveSpeed()); };
    services.onWait = [this] { Collect(); };
    trace.beforeEvent = [this] {
      PullWire();
      PullLog();
    };
  }
  ~SerialCommandFixture() {
    trace.beforeEvent = nullptr;
    services.onWait = nullptr;
    timers.portSpeed = nullptr;
    feed.reset();
    if (logFile) {
      core->log.CloseHeadless(false);
      std::fclose(logFile);
    }
  }

  // Opens the feed on the pty; the trace starts empty afterwards.
  bool OpenFeed() {
    if (!feed->Open()) return false;
    Start();
    return true;
  }
  // Logging on, unbuffered, so each text is seen at once.
  void OpenLog() {
    logFile = std::tmpfile();
    std::setvbuf(logFile, nullptr, _IONBF, 0);
    core->log.OpenStream(logFile, false);
  }
  // From here on settings writes are traced and the trace is empty.
  void Start() {
    Collect();
    PullLog();
    wireTaken = wireTraced = wire.size();
    trace.events.clear();
    profile.tracing = true;
  }

  CSerialSource* Serial() { return dynamic_cast<CSerialSource*>(feed->source.get()); }
  int& Generation() { return core->state.RxSoftwareGeneration; }
  std::string Baud() { return profile.GetText("Data Sources", "MeasSerialBaud", ""); }

  // Reads the master side until nothing more arrives for a short while.
  void Collect() {
    uint8_t buffer[4096];
    int n;
    while ((n = pty.ReadSome(buffer, sizeof buffer, 30)) > 0)
      wire.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
  }
  // Bytes that reached the master since the last call.
  std::string TakeWire() {
    Collect();
    std::string out = wire.substr(wireTaken);
    wireTaken = wire.size();
    return out;
  }
  void PullWire() {
    if (wire.size() == wireTraced) return;
    trace.events.push_back("wire " + Printable(wire.substr(wireTraced)));
    wireTraced = wire.size();
  }
  void PullLog() {
    if (!logFile) return;
    std::string all;
    std::rewind(logFile);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, logFile)) > 0) all.append(buffer, n);
    std::fseek(logFile, 0, SEEK_END);
    if (all.size() > logSeen) trace.events.push_back("log " + all.substr(logSeen));
    logSeen = all.size();
  }
  // The trace with the last wire and log texts in place.
  std::vector<std::string> Events() {
    Collect();
    trace.Add("end");
    std::vector<std::string> out = trace.events;
    out.pop_back();
    trace.events.pop_back();
    return out;
  }

  // Frames and lines as text: a frame as "[id ...payload bytes in hex]", a sentence
  // with CR and LF shown as \r \n.
  static std::string Printable(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
      if (c == '\r') {
        out += "\\r";
      } else if (c == '\n') {
        out += "\\n";
      } else if (c >= 0x20 && c < 0x7F) {
        out += static_cast<char>(c);
      } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "<%02X>", c);
        out += hex;
      }
    }
    return out;
  }
};

// The frame of a payload, built here independently of the program's framer.
inline std::string FrameOf(const std::vector<uint8_t>& payload) {
  std::string frame("\xA0\xA2", 2);
  frame += static_cast<char>(payload.size() >> 8);
  frame += static_cast<char>(payload.size() & 0xFF);
  unsigned sum = 0;
  for (uint8_t b : payload) {
    frame += static_cast<char>(b);
    sum = (sum + b) & 0xFFFF;
  }
  frame += static_cast<char>(sum >> 8);
  frame += static_cast<char>(sum & 0xFF);
  frame += "\xB0\xB3";
  return frame;
}
