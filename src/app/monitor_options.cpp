/*
 * Turns the argument vector into MonitorOptions, and a view list into view indices. Parse takes
 * the long options and their values itself. It joins every other argument into one lowered,
 * space-separated line and looks for the short receiver switches in it as substrings after a dash
 * or a slash. ParseViewList splits a comma list and maps each item either to a one-digit index or
 * to the first view name that the item begins.
 */
#include "app/monitor_options.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "views/view_registry.h"

namespace {

// True when the name follows a dash or a slash anywhere in the line, not only as a whole word: "
// -dgps" contains "-d", so "d" matches. The match ignores case only because Parse lowers the line
// first.
bool HasSwitch(const std::string& line, const char* name) {
  std::string dash = std::string("-") + name;
  std::string slash = std::string("/") + name;
  return line.find(dash) != std::string::npos || line.find(slash) != std::string::npos;
}

// Each byte goes through unsigned char so that characters above 127 do not reach std::tolower as
// negative values.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

const char kUsageText[] =
    "Usage: corvane [-d] [-t] [-user1] [-nmea] [-hfg] [--profile FILE]\n"
    "               [--open] [--screenshot FILE.png --after SECONDS] [--time-replay]\n"
    "               [--view NAMES]\n"
    "  -d        developer options       -t      write the trace (rodozavu.log)\n"
    "  -user1    User1 protocol command   -nmea   development NMEA options\n"
    "  -hfg      unrestricted DozeCycle dialog\n"
    "  --profile FILE     settings file (default $XDG_CONFIG_HOME/corvane/corvane.ini)\n"
    "  --open             start the stored data source at once, without the set-up\n"
    "                     dialog\n"
    "  --screenshot FILE  run the stored data source without asking, save an image of\n"
    "                     the main window after --after SECONDS and exit\n"
    "  --view NAMES       with --open, --screenshot or --time-replay: views to show, a\n"
    "                     comma list of indices or signal, tracking, map, navigation,\n"
    "                     development, response, error, dgps, statistics, history\n"
    "  --time-replay      run the stored file replay without asking and, when it ends,\n"
    "                     print the seconds since start-up and the processor seconds\n"
    "                     on stdout and exit\n";

MonitorOptions MonitorOptions::Parse(const std::vector<std::string>& args) {
  MonitorOptions options;
  std::string line;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument as the option's value and steps past it, so the value never reaches
    // the switch line. At the end of the list it records the error and leaves `into` unchanged.
    // This error replaces any earlier one.
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) {
        options.error = arg + " needs a value";
        return;
      }
      into = args[++i];
    };
    if (arg == "--profile") {
      value(options.profilePath);
    } else if (arg == "--screenshot") {
      value(options.screenshotPath);
    } else if (arg == "--view") {
      value(options.screenshotViews);
    } else if (arg == "--after") {
      std::string text;
      value(text);
      char* end = nullptr;
      double seconds = std::strtod(text.c_str(), &end);
      // Rejects empty text, trailing characters such as "5s", negatives, NaN (for which seconds >=
      // 0 is false) and more than one day; "--after 2.5" stores 2.5. When the value itself was
      // missing, the error set by the value lambda is kept.
      if (text.empty() || *end != '\0' || !(seconds >= 0) || seconds > 86400) {
        if (options.error.empty()) options.error = "--after needs a number of seconds";
      } else {
        options.screenshotAfter = seconds;
      }
    } else if (arg == "--time-replay") {
      options.timeReplay = true;
    } else if (arg == "--open") {
      options.open = true;
    } else if (arg == "--help") {
      options.help = true;
    } else {
      // Every argument that is not a long option joins the switch line with a leading space, so
      // "-d" adds " -d".
      line += " " + arg;
    }
  }
  line = Lower(line);
  options.developerOptions = HasSwitch(line, "d");
  options.traceEnabled = HasSwitch(line, "t");
  options.user1 = HasSwitch(line, "user1");
  options.nmea = HasSwitch(line, "nmea");
  // hfg is also set by the text "/edc", which matches only in its slash form.
  options.hfg = HasSwitch(line, "hfg") || line.find("/edc") != std::string::npos;
  return options;
}

// Lowers the whole list, splits it at commas and skips empty items, so "Map,,0" gives {2, 0}. The
// result keeps the given order and may hold duplicates.
std::vector<int> ParseViewList(const std::string& names) {
  static const char* const kNames[kViewCount] = {"signal",      "tracking", "map",   "navigation",
                                                 "development", "response", "error", "dgps",
                                                 "statistics",  "history"};
  std::vector<int> views;
  std::stringstream stream(Lower(names));
  std::string item;
  while (std::getline(stream, item, ',')) {
    if (item.empty()) continue;
    // A single digit below kViewCount is taken directly as an index.
    if (item.size() == 1 && item[0] >= '0' && item[0] < '0' + kViewCount) {
      views.push_back(item[0] - '0');
      continue;
    }
    for (int i = 0; i < kViewCount; ++i) {
      // rfind at position 0 tests whether the name begins with the item, and the first such name
      // wins. So "d" gives development (4), not dgps (7), and "nav" gives navigation. An item that
      // begins no name, such as "10" or "maps", adds nothing.
      if (std::string(kNames[i]).rfind(item, 0) == 0) {
        views.push_back(i);
        break;
      }
    }
  }
  return views;
}
