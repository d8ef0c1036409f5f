#include "platform/title_text.h"

namespace {

// The file's own name: a long folder path would push the log part out of the title bar.
std::string BaseName(const std::string& path) {
  const std::string::size_type slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Chosen the same way the measured feed chooses its source.
std::string SourceText(const Profile& profile) {
  if (profile.GetInt("Data Sources", "DataSource", 1) == 0) return "random data";
  if (profile.GetInt("Data Sources", "MeasSource", 1) == 0) {
    const std::string file = BaseName(profile.GetText("Data Sources", "MeasBFileName", ""));
    return file.empty() ? "no file" : file;
  }
  return profile.GetText("Data Sources", "MeasSerialPort", "COM1") + "/" +
         profile.GetText("Data Sources", "MeasSerialBaud", "19200");
}

}  // namespace

std::string MainWindowTitle(const Profile& profile, bool logOpen, const std::string& logOpenTime,
                            const std::string& logOpenDate) {
  std::string title = "Corvane Demo 3.30a on " + SourceText(profile);
  if (logOpen) {
    title += " -> ";
    title += profile.GetText("Logging", "FileName", "corvane.gps");
    title += "  since ";
    title += logOpenTime;
    title += " ";
    title += logOpenDate;
  }
  return title;
}
