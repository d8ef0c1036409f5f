// A program core on fakes: timers the test fires, a profile in memory, a clock the test
// advances and services that record every call.
#pragma once

#include <memory>

#include "fake_app_services.h"
#include "fake_clock.h"
#include "fake_timer_service.h"
#include "feeds/program_core.h"
#include "platform/memory_profile.h"
#include "temp_dir.h"

struct FeedFixture {
  MemoryProfile profile;
  FakeClock clock;
  FakeTimerService timers;
  FakeAppServices services;
  TempDir dir;
  std::unique_ptr<ProgramCore> core;

  FeedFixture() {
    core = std::make_unique<ProgramCore>(profile, clock, timers, services, dir.File("trace.log"));
    services.noticeArmed = &core->state.noticeArmed;
  }

  // Points the measured feed at a file of the given type.
  void UseFile(const std::string& path, const std::string& type) {
    profile.WriteInt("Data Sources", "DataSource", 1);
    profile.WriteInt("Data Sources", "MeasSource", 0);
    profile.WriteText("Data Sources", "MeasBFileName", path);
    profile.WriteText("Data Sources", "MeasBFileType", type);
  }

  std::vector<int> NewRecordTypes() const {
    std::vector<int> types;
    for (const auto& n : services.notifications)
      if (n.code == kNewRecord) types.push_back(n.record.type);
    return types;
  }
};
