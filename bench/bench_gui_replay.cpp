// The document delivering a file replay "as fast as possible" to the five text and
// form views, offscreen, with the event loop turning between chunks so the views
// really paint. Also reports the resident memory after a million records.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cli/console_services.h"
#include "cli/immediate_timer_loop.h"
#include "feeds/feed_doc.h"
#include "feeds/program_core.h"
#include "feeds/replay_speed.h"
#include "platform/clock.h"
#include "platform/memory_profile.h"
#include "protocol/synthetic_capture.h"
#include "views/feed_view.h"
#include "views/view_registry.h"

namespace {

// The shell's broadcast: every notification goes to the one document.
class DocumentServices : public ConsoleServices {
 public:
  // Counts every kNewRecord notification for the replay loop's stop test, then hands the
  // notification to the document (only once `doc` is set) and to the base console services.
  void NotifyDocuments(int code, const MessageRecord* record) override {
    if (code == kNewRecord) ++records;
    if (doc) doc->OnNotify(code, record);
    ConsoleServices::NotifyDocuments(code, record);
  }
  // Null until the benchmark has built its CFeedDoc. Notifications sent before that reach only the
  // base class.
  CFeedDoc* doc = nullptr;
  // Reset to zero at the start of each iteration and compared with the target record count.
  long long records = 0;
};

class FiveViews : public ViewUpdater {
 public:
  // Builds one view per template found for the five view indices. An index with no template is
  // skipped, so fewer than five views can exist. Each view is sized, shown and then initialised
  // before it can receive updates.
  explicit FiveViews(ProgramCore& core) {
    for (int index :
         {kNavigationView, kDevelopmentView, kResponseView, kErrorView, kDgpsStatusView}) {
      const ViewTemplate* t = FindViewTemplate(index);
      if (!t) continue;
      CFeedView* view = t->create(core, nullptr);
      view->resize(view->DefaultFrameSize());
      view->show();
      view->OnInitialUpdate();
      // The vector takes ownership of the raw pointer returned by the template's create.
      views.emplace_back(view);
    }
  }
  // Passes each hint and record to every view, in creation order.
  void UpdateAllViews(int hint, const MessageRecord* record) override {
    for (auto& v : views) v->OnUpdate(hint, record);
  }
  std::vector<std::unique_ptr<CFeedView>> views;
};

// Scans /proc/self/status one token at a time. When the token is "VmRSS:", the next token is the
// resident size in KiB. The result is 0 if the file cannot be read or has no such line.
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
    // Skips the rest of a line that did not match, up to 4096 characters.
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

const std::string& CapturePath() {
  // The static initialiser writes the 16 MiB capture once, on the first call. Later calls return
  // the same path without rewriting the file.
  static const std::string path = [] {
    std::string p = "/tmp/corvane-bench-gui-capture.bin";
    std::vector<uint8_t> bytes = MakeMixedCapture(16u << 20, 11);
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return p;
  }();
  return path;
}

void BM_ReplayToFiveViews(benchmark::State& state) {
  // This is the number of records to deliver per iteration, either 200000 or 1000000 from the
  // registrations below.
  const long long target = state.range(0);
  MemoryProfile profile;
  profile.WriteInt("Data Sources", "DataSource", 1);
  profile.WriteInt("Data Sources", "MeasSource", 0);
  profile.WriteText("Data Sources", "MeasBFileName", CapturePath());
  profile.WriteText("Data Sources", "MeasBFileType", "Binary");
  SaveReplaySpeed(profile, kReplayAsFastAsPossible);
  SystemClock clock;
  ImmediateTimerLoop timers;
  DocumentServices services;
  ProgramCore core(profile, clock, timers, services, "/dev/null");
  core.state.RxSoftwareGeneration = 2;
  FiveViews views(core);
  CFeedDoc doc(core.context, views);
  // Linked only now, so the document never receives a notification before it is fully constructed.
  services.doc = &doc;
  for (auto _ : state) {
    services.records = 0;
    // If the document has stopped, or FireFirst reports no timer fired, the source is closed and
    // reopened and the capture replays from its start. Otherwise the event loop turns once so that
    // the views paint.
    while (services.records < target) {
      if (!doc.Running || !timers.FireFirst()) {
        doc.CloseDataSource();
        doc.OpenDataSource();  // the capture starts over
        continue;
      }
      QApplication::processEvents();
    }
  }
  doc.CloseDataSource();
  // Counts exactly `target` records per iteration, divided by the elapsed real time.
  state.counters["records_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations() * target), benchmark::Counter::kIsRate);
  // Converts KiB to MiB; for example, 524288 KiB becomes 512.0.
  state.counters["rss_MiB_after"] = static_cast<double>(ResidentKiB()) / 1024.0;
}
// Each iteration is a whole replay of `target` records, so a single iteration is run and timed in
// wall-clock time.
BENCHMARK(BM_ReplayToFiveViews)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_ReplayToFiveViews)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // With overwrite set to 0, a QT_QPA_PLATFORM value already in the environment is kept. The
  // variable must be set before QApplication is constructed.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
