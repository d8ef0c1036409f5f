#include "platform/title_text.h"

std::string MainWindowTitle(const Profile& profile, bool logOpen, const std::string& logOpenTime,
                            const std::string& logOpenDate) {
  std::string title = "Corvane Demo 3.30a on ";
  title += profile.GetText("Data Sources", "MeasSerialPort", "COM1");
  title += "/";
  title += profile.GetText("Data Sources", "MeasSerialBaud", "19200");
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
