// What the command line asks for. The receiver switches are found anywhere in the
// lowered command line ("-dgps" turns on the developer options); the values of our own
// long options are left out of that search, so a path like "/tmp/d" switches nothing.
#pragma once

#include <string>
#include <vector>

struct MonitorOptions {
  bool developerOptions = false;  // -d
  bool traceEnabled = false;      // -t
  bool user1 = false;             // -user1
  bool nmea = false;              // -nmea
  bool hfg = false;               // -hfg, /edc
  bool help = false;
  std::string profilePath;       // --profile FILE; empty: the default location
  std::string screenshotPath;    // --screenshot FILE.png
  double screenshotAfter = 5.0;  // --after SECONDS
  std::string screenshotViews;   // --view NAMES
  bool timeReplay = false;       // --time-replay
  bool open = false;             // --open: start without the set-up dialog
  std::string error;             // a malformed option; empty when fine

  static MonitorOptions Parse(const std::vector<std::string>& args);
  bool Screenshot() const { return !screenshotPath.empty(); }
  // Runs the stored data source without asking: for a screenshot or a timed replay.
  bool Unattended() const { return Screenshot() || timeReplay; }
};

// View indices from "0,map,development" and the like; unknown names are skipped.
std::vector<int> ParseViewList(const std::string& names);

extern const char kUsageText[];
