// Tracker-plus-navigation pairs per second through the signal level, tracking and map
// views, all three open (offscreen), each update drawing only its new pieces into the
// off-screen images and the windows repainting from them as often as their paint
// throttles allow. The views need at least 5,000 pairs a second together.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "feeds/program_core.h"
#include "platform/app_services.h"
#include "platform/clock.h"
#include "platform/memory_profile.h"
#include "platform/timer_service.h"
#include "views/map_file.h"
#include "views/map_view.h"
#include "views/signal_view.h"
#include "views/tracking_view.h"

namespace {

// Every time query returns zero or an all-zero tm, so every reading of the clock gives the same
// instant.
class StillClock : public Clock {
 public:
  uint64_t NowMs() const override { return 0; }
  std::time_t Now() const override { return 0; }
  std::tm LocalTime() const override { return std::tm{}; }
  std::tm UtcTime() const override { return std::tm{}; }
};

// Registration returns 0 and no client is ever called back, so nothing driven by timers runs
// during the benchmark.
class NoTimers : public TimerService {
 public:
  int Register(int, CTimerClient*, int) override { return 0; }
  void Cancel(int) override {}
};

// Discards notifications and posts, and answers every message box with kAnswerOk without showing
// it.
class QuietServices : public AppServices {
 public:
  void NotifyDocuments(int, const MessageRecord*) override {}
  void PostToMainFrame(int, intptr_t, intptr_t) override {}
  intptr_t SendToMainFrame(int, intptr_t, intptr_t) override { return 0; }
  int MessageBox(const std::string&, int) override { return kAnswerOk; }
  void ShowOneShotMessage(const std::string&, int) override {}
  void UpdateTitle() override {}
  void BusyWait(int) override {}
  void SelectTargetSoftware() override {}
};

// Receiver-like pairs around the random data's base: twelve channels with changing
// samples, most of them in the fix.
std::vector<MessageRecord> Pairs(int count) {
  // The generator is seeded with a constant, so every run produces the same records.
  std::vector<MessageRecord> records;
  uint32_t state = 1;
  auto draw = [&](int range) {
    // Linear congruential step. From state 1 this gives 2745024; bits 16 to 30 of that are 41, so
    // the first draw(240) returns 41.
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF) % range;
  };
  for (int n = 0; n < count; ++n) {
    MessageRecord tracker;
    tracker.type = 4;
    tracker.tracker.id = 4;
    tracker.tracker.channelCount = 12;
    MessageRecord navigation;
    navigation.type = 2;
    navigation.navigation.id = 2;
    for (int c = 0; c < 12; ++c) {
      TrackerChannel& slot = tracker.tracker.channels[c];
      // Channels 0 to 10 carry satellites 1 to 11, shifted up by n % 3. For n = 1, that is
      // satellites 2 to 12. Channel 11 carries 0, meaning no satellite.
      slot.satellite = static_cast<uint8_t>(c < 11 ? c + 1 + (n % 3) : 0);
      slot.azimuth = static_cast<uint8_t>(draw(240));
      slot.elevation = static_cast<uint8_t>(draw(180));
      slot.state = static_cast<uint16_t>(0xBF);
      int sum = 0;
      // Each sample lies in 20 to 49. The average is the sum divided by 10.
      for (uint8_t& sample : slot.cno) sum += sample = static_cast<uint8_t>(20 + draw(30));
      slot.AverageCNo = static_cast<uint8_t>(sum / 10);
      // Channels 0 to 7 always hold a nonzero satellite, so each navigation record lists eight
      // satellites in the fix.
      if (slot.satellite != 0 && c < 8)
        navigation.navigation.satellites[navigation.navigation.satellitesInFix++] = slot.satellite;
    }
    // Each coordinate is a fixed base minus 0 to 199.
    navigation.navigation.x = -2689284 - draw(200);
    navigation.navigation.y = -4304117 - draw(200);
    navigation.navigation.z = 3850150 - draw(200);
    // Each velocity lies in -32 to 31.
    navigation.navigation.vx = static_cast<int16_t>(draw(64) - 32);
    navigation.navigation.vy = static_cast<int16_t>(draw(64) - 32);
    navigation.navigation.vz = static_cast<int16_t>(draw(64) - 32);
    navigation.navigation.hdop = static_cast<uint8_t>(1 + draw(50));
    navigation.navigation.Mode1 = 4;
    navigation.navigation.Mode2 = 2;
    navigation.navigation.week = 1;
    // Time of week advances by 50 per pair: 60, 110, 160, and so on.
    navigation.navigation.tow = static_cast<uint32_t>(60 + 50 * n);
    records.push_back(tracker);
    records.push_back(navigation);
  }
  return records;
}

void BM_TrackerAndNavigationPairs(benchmark::State& state) {
  MemoryProfile profile;
  StillClock clock;
  NoTimers timers;
  QuietServices services;
  const std::string mapPath = "/tmp/corvane-bench-ring30.smp";
  // The map file is written and its name stored in the profile before ProgramCore is constructed
  // from that profile.
  std::ofstream(mapPath) << GenerateRing30Map();
  profile.WriteText("Map View", "Filename", mapPath);
  ProgramCore core(profile, clock, timers, services, "/dev/null");

  CSignalView signal(core);
  CRadarView radar(core);
  CMapView map(core);
  // The argument picks the views that get updates: bit 0 signal, 1 tracking, 2 map.
  std::vector<CFeedView*> views;
  // The bits select which views receive updates: 7 selects all three, and 0 selects none, which
  // leaves only the cost of event processing.
  if (state.range(0) & 1) views.push_back(&signal);
  if (state.range(0) & 2) views.push_back(&radar);
  if (state.range(0) & 4) views.push_back(&map);
  // All three views are shown and initialised whatever the mask, so windows that receive no
  // updates are still present during every processEvents call.
  for (CFeedView* view : {static_cast<CFeedView*>(&signal), static_cast<CFeedView*>(&radar),
                          static_cast<CFeedView*>(&map)}) {
    view->resize(view->DefaultFrameSize());
    view->show();
    view->OnInitialUpdate();
    view->OnUpdate(kHintSourceOpening, nullptr);
  }
  // Runs the first show and paint events before timing starts.
  QApplication::processEvents();
  // 64 pairs give 128 records, alternating tracker and navigation. Because 128 is even, each
  // iteration starts on a tracker record.
  const std::vector<MessageRecord> records = Pairs(64);
  size_t next = 0;
  for (auto _ : state) {
    // Two records per iteration make exactly one tracker-plus-navigation pair.
    for (int k = 0; k < 2; ++k) {
      const MessageRecord& record = records[next];
      next = (next + 1) % records.size();
      for (CFeedView* view : views) view->OnUpdate(kHintNewRecord, &record);
    }
    // The windows repaint from their off-screen images when their throttles let them.
    QApplication::processEvents();
  }
  // One item per iteration, which is one pair.
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("items = tracker + navigation pairs");
  std::remove(mapPath.c_str());
}
// Each configuration runs for at least one second.
BENCHMARK(BM_TrackerAndNavigationPairs)
    ->Arg(7)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  // Overwrite is set to 1, so offscreen is forced even if the environment already names a
  // platform.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
