// Loads arbitrary bytes as a profile, reads a few settings and writes one back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "document/data_source_settings.h"
#include "platform/ini_profile.h"

namespace {

std::string ScratchFolder() {
  static std::string folder = [] {
    char pattern[] = "/tmp/corvane-fuzz-ini-XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made ? made : "/tmp");
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = ScratchFolder() + "/corvane.ini";
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  IniProfile profile(path);
  // The first bytes double as names, so that odd section and key spellings are probed.
  const std::string head(reinterpret_cast<const char*>(data), size < 8 ? size : 8);
  volatile int sink = profile.GetInt("Data Sources", "DataSource", 1);
  sink = profile.GetInt(head, head, 5);
  sink = static_cast<int>(profile.GetText("Logging", "Messages", "").size());
  sink = static_cast<int>(profile.GetText(head, "x", "d").size());
  (void)sink;

  DataSourceSettings settings;
  settings.LoadDataSources(profile, true);
  settings.LoadMapView(profile);
  settings.LoadRadarView(profile);

  profile.WriteText("Data Sources", "MeasSerialPort", head);
  IniProfile reread(path);
  if (profile.GetText("Data Sources", "MeasSerialPort", "") !=
      reread.GetText("Data Sources", "MeasSerialPort", "")) {
    __builtin_trap();  // what was stored must read back the same
  }
  std::remove(path.c_str());
  return 0;
}
