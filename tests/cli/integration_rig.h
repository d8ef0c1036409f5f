// The program's real serial path talking to corvane-sim: the measured feed with its
// serial source on the simulator's pseudo-terminal, the receiver commands, the link
// procedures and the collection files, on a program core whose timers the rig fires in
// real time and whose busy waits really wait (the receiver needs the time to switch).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fake_app_services.h"
#include "fake_timer_service.h"
#include "feeds/collection_files.h"
#include "feeds/feed_context.h"
#include "feeds/link_procedures.h"
#include "feeds/measured_feed.h"
#include "feeds/program_core.h"
#include "feeds/receiver_commands.h"
#include "feeds/serial_source.h"
#include "platform/clock.h"
#include "platform/memory_profile.h"
#include "sim_child.h"
#include "temp_dir.h"

namespace integration {

using Steady = std::chrono::steady_clock;

// Busy waits that take the time they are asked for, as the desktop program's do.
class WaitingServices : public FakeAppServices {
 public:
  void BusyWait(int ms) override {
    FakeAppServices::BusyWait(ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

// Timers with real due times. A test may shorten one kind's period to keep a test
// short; the tick itself is the program's.
class RealTimeTimers : public FakeTimerService {
 public:
  int Register(int kind, CTimerClient* client, int periodMs) override {
    const int id = FakeTimerService::Register(kind, client, periodMs);
    if (id > 0) due[id] = Steady::now() + Period(kind, periodMs);
    return id;
  }
  void Cancel(int id) override {
    FakeTimerService::Cancel(id);
    due.erase(id);
  }
  std::chrono::milliseconds Period(int kind, int periodMs) const {
    auto it = periodFor.find(kind);
    return std::chrono::milliseconds(it != periodFor.end() ? it->second : periodMs);
  }

  std::map<int, Steady::time_point> due;  // id -> next tick
  std::map<int, int> periodFor;           // kind -> period in ms, overriding the program's
};

// Counts the protocol problems the receive path reports, then passes them on.
class CountingHooks : public ReceiveHooks {
 public:
  explicit CountingHooks(ReceiveHooks& inner) : inner_(inner) {}
  void LogText(const char* text) override {
    if (std::strcmp(text, "Comm: Checksum Error\n") == 0) ++checksumErrors;
    if (std::strcmp(text, "Comm: Received Unknown Message Type\n") == 0) ++unknownTypes;
    inner_.LogText(text);
  }
  void TraceText(const char* text) override { inner_.TraceText(text); }
  void AlmanacComplete() override { inner_.AlmanacComplete(); }
  void EphemerisComplete() override { inner_.EphemerisComplete(); }
  void TextDataArrived() override { inner_.TextDataArrived(); }

  int checksumErrors = 0;
  int unknownTypes = 0;

 private:
  ReceiveHooks& inner_;
};

// One 1027 notification: the record as the documents got it and, for a text line, the
// line itself.
struct Delivery {
  MessageRecord record;
  bool text = false;  // a "$" line, not a binary frame
  std::string line;
};

class LinkRig {
 public:
  LinkRig() {
    services.keepRecords = false;
    core = std::make_unique<ProgramCore>(profile, clock, timers, services, dir.File("trace.log"));
    services.noticeArmed = &core->state.noticeArmed;
    hooks = std::make_unique<CountingHooks>(core->hooks);
    context = std::make_unique<FeedContext>(
        FeedContext{core->state, profile, timers, services, core->log, *hooks, core->fileReceiver,
                    core->serialReceiver, core->truthSerialReceiver});
    feed = std::make_unique<CMeasuredFeed>(*context);
    commands = std::make_unique<ReceiverCommands>(*feed, *context, clock);
    link = std::make_unique<LinkProcedures>(*feed, *context, clock);
    files = std::make_unique<CollectionFiles>(*commands, *context, clock);
    services.onNotify = [this](int code, const MessageRecord* record) { OnNotify(code, record); };
  }
  ~LinkRig() {
    services.onNotify = nullptr;
    onDelivery = nullptr;
    feed.reset();
    sim.reset();
  }
  LinkRig(const LinkRig&) = delete;
  LinkRig& operator=(const LinkRig&) = delete;

  // Starts the simulator and points the measured feed at its device at `hostBaud`.
  // With `quiet`, the simulator says nothing in its first second: the pseudo-terminal
  // comes up at 9600 baud, and what it sends before the feed has set its rate reaches
  // the feed as noise.
  bool StartSim(std::vector<std::string> args, const std::string& hostBaud = "19200",
                bool quiet = false) {
    if (quiet) {
      for (const char* a : {"--silent-after", "0", "--silent-for", "0.2"}) args.push_back(a);
    }
    sim = std::make_unique<SimChild>(args, dir.File("sim-notes.txt"), 20000);
    if (sim->path().empty()) return false;
    profile.WriteInt("Data Sources", "DataSource", 1);
    profile.WriteInt("Data Sources", "MeasSource", 1);
    profile.WriteText("Data Sources", "MeasSerialPort", sim->path());
    profile.WriteText("Data Sources", "MeasSerialBaud", hostBaud);
    return true;
  }
  // StartSim, then opens the feed.
  bool Start(const std::vector<std::string>& args, const std::string& hostBaud = "19200",
             bool quiet = false) {
    return StartSim(args, hostBaud, quiet) && feed->Open() == 1;
  }

  // Fires due timers in real time until `done` holds (true) or `timeoutMs` passes
  // (false). Between ticks it waits for the next one to fall due: the program reads
  // the port only on its read-poll tick, so nothing of the program's could happen
  // earlier. Without timers (no source open) it looks at `done` every 20 ms.
  bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
    const auto deadline = Steady::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      HandlePosted();
      if (done()) return true;
      const auto now = Steady::now();
      if (now >= deadline) return false;
      int id = 0;
      auto when = std::min(deadline, now + std::chrono::milliseconds(20));
      for (const auto& [i, t] : timers.due) {
        if (t < when) {
          when = t;
          id = i;
        }
      }
      if (when > now) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when - now);
        poll(nullptr, 0, static_cast<int>(ms.count()) + 1);
      }
      if (id != 0 && timers.due.count(id) && Steady::now() >= timers.due[id]) Fire(id);
    }
  }
  void PumpFor(int ms) {
    PumpUntil([] { return false; }, ms);
  }

  // Gives the timers of `kind` another period, from now on.
  void SetPeriod(int kind, int ms) {
    timers.periodFor[kind] = ms;
    for (const auto& [id, entry] : timers.active) {
      if (entry.kind == kind) timers.due[id] = Steady::now() + std::chrono::milliseconds(ms);
    }
  }

  // The serial source of the measured feed, when it has one.
  CSerialSource* Serial() { return dynamic_cast<CSerialSource*>(feed->source.get()); }
  std::string Setting(const std::string& key) { return profile.GetText("Data Sources", key, ""); }

  size_t Mark() const { return deliveries.size(); }
  // Binary frames of `type` delivered from `mark` on.
  int Frames(int type, size_t mark = 0) const {
    int n = 0;
    for (size_t i = mark; i < deliveries.size(); ++i)
      n += !deliveries[i].text && deliveries[i].record.type == type;
    return n;
  }
  int Lines(size_t mark = 0) const {
    int n = 0;
    for (size_t i = mark; i < deliveries.size(); ++i) n += deliveries[i].text;
    return n;
  }
  // Index of the first acknowledgement of `commandId` from `mark` on, or -1.
  int AckIndex(int commandId, size_t mark = 0) const {
    for (size_t i = mark; i < deliveries.size(); ++i) {
      const MessageRecord& r = deliveries[i].record;
      if (!deliveries[i].text && r.type == 11 && r.ack.commandId == commandId)
        return static_cast<int>(i);
    }
    return -1;
  }
  // True when `commandId` was acknowledged from `mark` on and something followed the
  // acknowledgement: a receiver sends a poll's answer right behind it.
  bool Answered(int commandId, size_t mark = 0) const {
    const int ack = AckIndex(commandId, mark);
    return ack >= 0 && deliveries.size() > static_cast<size_t>(ack) + 1;
  }
  // The commands acknowledged from `mark` on, in order.
  std::vector<int> Acks(size_t mark = 0) const {
    std::vector<int> ids;
    for (size_t i = mark; i < deliveries.size(); ++i) {
      if (!deliveries[i].text && deliveries[i].record.type == 11)
        ids.push_back(deliveries[i].record.ack.commandId);
    }
    return ids;
  }

  // What the simulator wrote on stderr so far.
  std::string SimNotes() const { return TempDir::Read(dir.File("sim-notes.txt")); }

  // Ends the simulator while the feed keeps reading, so the host takes whatever the
  // simulator still sends before it closes; returns its count file as name -> value.
  std::map<std::string, long> StopSim(const std::string& countFile) {
    sim->Signal(SIGTERM);
    PumpUntil([&] { return sim->Exited(); }, 30000);
    std::map<std::string, long> values;
    std::istringstream in(TempDir::Read(countFile));
    std::string line;
    while (std::getline(in, line)) {
      const size_t eq = line.find('=');
      if (eq != std::string::npos) values[line.substr(0, eq)] = std::stol(line.substr(eq + 1));
    }
    return values;
  }

  TempDir dir;
  MemoryProfile profile;
  SystemClock clock;
  RealTimeTimers timers;
  WaitingServices services;
  std::unique_ptr<ProgramCore> core;
  std::unique_ptr<CountingHooks> hooks;
  std::unique_ptr<FeedContext> context;
  std::unique_ptr<CMeasuredFeed> feed;
  std::unique_ptr<ReceiverCommands> commands;
  std::unique_ptr<LinkProcedures> link;
  std::unique_ptr<CollectionFiles> files;
  std::unique_ptr<SimChild> sim;

  std::vector<Delivery> deliveries;
  // Called for each delivery as it happens, inside the receive path.
  std::function<void(const Delivery&)> onDelivery;
  int dataActivity = 0;  // 1034 notifications: one per chunk read
  int readPolls = 0;
  int readPollsWithData = 0;

 private:
  void OnNotify(int code, const MessageRecord* record) {
    if (code == kDataActivity) ++dataActivity;
    if (code != kNewRecord || record == nullptr) return;
    Delivery d;
    d.record = *record;
    d.text = record->type == 255 && core->state.textMode;
    if (d.text) d.line.assign(core->state.AsciiText, core->state.AsciiTextLength);
    deliveries.push_back(std::move(d));
    if (onDelivery) onDelivery(deliveries.back());
  }

  void Fire(int id) {
    const FakeTimerService::Entry entry = timers.active.at(id);
    // The next tick is due a period after this one, or a period from now when the
    // program was held up longer (as a window timer does not catch up).
    const auto now = Steady::now();
    const auto period = timers.Period(entry.kind, entry.periodMs);
    timers.due[id] = std::max(timers.due[id] + period, now + period / 2);
    if (entry.kind != kTimerReadPoll) {
      timers.Fire(id);
      return;
    }
    ++readPolls;
    const int before = dataActivity;
    timers.Fire(id);
    if (dataActivity > before) ++readPollsWithData;
  }

  // The main frame's handling of what the receive path posted to it.
  void HandlePosted() {
    while (postedSeen_ < services.posted.size()) {
      const int message = services.posted[postedSeen_++];
      if (message == kAlmanacComplete) files->OnAlmanacComplete();
      if (message == kEphemerisComplete) files->OnEphemerisComplete();
    }
  }

  size_t postedSeen_ = 0;
};

}  // namespace integration
