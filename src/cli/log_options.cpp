#include "cli/log_options.h"

#include <cstdlib>
#include <cstring>

#include "platform/nmea_tcp_server.h"

const char* const kLogUsage =
    "Usage: corvane-log [options] FILE...\n"
    "       corvane-log [options] --port NAME [--baud N] [--seconds S] [--record FILE]\n"
    "Decodes receiver captures, or a live receiver, and writes the message log lines.\n"
    "FILE is a binary capture (raw bytes from the receiver) or, with --format csv,\n"
    "a CSV record file; '-' reads standard input.\n"
    "\n"
    "  -p, --port NAME              read the receiver on this serial port (COM1, ttyUSB0,\n"
    "                               /dev/pts/3, ...) until S seconds have passed or\n"
    "                               SIGINT/SIGTERM arrives\n"
    "  -b, --baud N                 its baud rate (default 19200)\n"
    "  -s, --seconds S              stop after S seconds (default: run until interrupted)\n"
    "  -r, --record FILE            also write every byte read, unchanged, to FILE; it\n"
    "                               replays into the same lines\n"
    "  -f, --format binary|hex|csv  capture format (default binary; hex reads as binary)\n"
    "  -m, --messages LIST          log these message ids, e.g. 2,4,7-13,255\n"
    "  -a, --all                    log every loggable message type\n"
    "  -d, --dev                    the developer default selection (2, 4, 5, 255)\n"
    "                               (default selection: 2, measured navigation)\n"
    "  -g, --generation 1|2         receiver software generation to assume\n"
    "      --header                 write the log's opening and closing lines\n"
    "  -o, --output FILE            write to FILE instead of standard output\n"
    "      --profile FILE           settings file (CSV base week and time of week)\n"
    "      --stats                  print the fix statistics at the end, one figure a\n"
    "                               line; each capture counts as a start\n"
    "      --truth FILE             with --stats: accuracy against this truth file\n"
    "                               (time base: TrueWeekNo and TrueTOW of the profile)\n"
    "      --nmea-tcp [ADDR:]PORT   serve NMEA sentences to TCP clients (ADDR defaults\n"
    "                               to 127.0.0.1; 10110 is the customary port); no\n"
    "                               client is waited for: one that does not keep up\n"
    "                               loses whole sentences, counted at the end\n"
    "      --nmea-tcp-wait N        with --nmea-tcp: wait until N clients have\n"
    "                               connected before decoding starts\n"
    "      --gpx FILE               write the track of the navigation fixes as GPX 1.1\n"
    "      --kml FILE               ... as KML 2.2\n"
    "      --csv FILE               ... as CSV with a header row\n"
    "      --list-ports             list the serial ports of this machine and exit\n"
    "      --root DIR               look for them below DIR instead of /\n"
    "  -h, --help                   show this help\n";

namespace {

bool ParseIdList(const char* text, int* selected) {
  const char* p = text;
  while (*p) {
    char* end = nullptr;
    long first = std::strtol(p, &end, 10);
    if (end == p || first < 0 || first > 255) return false;
    long last = first;
    p = end;
    if (*p == '-') {
      ++p;
      last = std::strtol(p, &end, 10);
      if (end == p || last < first || last > 255) return false;
      p = end;
    }
    for (long id = first; id <= last; ++id) selected[id] = 1;
    if (*p == ',') {
      ++p;
      if (!*p) return false;
    } else if (*p) {
      return false;
    }
  }
  return text[0] != '\0';
}

}  // namespace

std::string ParseLogOptions(int argc, char** argv, LogOptions& options) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "-f" || arg == "--format") {
      if (!value(v)) return "--format needs a value";
      if (v == "binary" || v == "hex")
        options.format = LogOptions::Format::kBinary;
      else if (v == "csv")
        options.format = LogOptions::Format::kCsv;
      else
        return "unknown format '" + v + "' (binary, hex or csv)";
    } else if (arg == "-m" || arg == "--messages") {
      if (!value(v)) return "--messages needs a list of ids";
      if (!ParseIdList(v.c_str(), options.selected)) return "bad message id list '" + v + "'";
      options.selection = LogOptions::Selection::kList;
    } else if (arg == "-a" || arg == "--all") {
      options.selection = LogOptions::Selection::kAll;
    } else if (arg == "-d" || arg == "--dev") {
      options.selection = LogOptions::Selection::kDeveloper;
    } else if (arg == "-g" || arg == "--generation") {
      if (!value(v)) return "--generation needs 1 or 2";
      if (v != "1" && v != "2") return "--generation takes 1 or 2, not '" + v + "'";
      options.generation = std::atoi(v.c_str());
    } else if (arg == "--header") {
      options.header = true;
    } else if (arg == "-o" || arg == "--output") {
      if (!value(options.output)) return "--output needs a file name";
    } else if (arg == "--stats") {
      options.stats = true;
    } else if (arg == "--truth") {
      if (!value(options.truth) || options.truth.empty()) return "--truth needs a file name";
    } else if (arg == "--profile") {
      if (!value(options.profile)) return "--profile needs a file name";
    } else if (arg == "-p" || arg == "--port") {
      if (!value(options.port) || options.port.empty()) return "--port needs a port name";
    } else if (arg == "-b" || arg == "--baud") {
      if (!value(v)) return "--baud needs a rate";
      char* end = nullptr;
      long rate = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end || rate <= 0) return "bad baud rate '" + v + "'";
      options.baud = v;
    } else if (arg == "-s" || arg == "--seconds") {
      if (!value(v)) return "--seconds needs a number";
      char* end = nullptr;
      double seconds = std::strtod(v.c_str(), &end);
      // At most a year, so the deadline in milliseconds cannot overflow.
      if (v.empty() || *end || !(seconds > 0) || seconds > 366.0 * 86400)
        return "bad number of seconds '" + v + "'";
      options.seconds = seconds;
    } else if (arg == "-r" || arg == "--record") {
      if (!value(options.record) || options.record.empty()) return "--record needs a file name";
    } else if (arg == "--nmea-tcp") {
      if (!value(v)) return "--nmea-tcp needs [ADDR:]PORT";
      std::string address, error;
      uint16_t port = 0;
      if (!ParseListenAddress(v, &address, &port, &error)) return "--nmea-tcp: " + error;
      options.nmeaTcp = v;
    } else if (arg == "--nmea-tcp-wait") {
      if (!value(v)) return "--nmea-tcp-wait needs a number of clients";
      char* end = nullptr;
      const long count = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end || count < 1 ||
          count > static_cast<long>(NmeaTcpServer::kDefaultMaxClients))
        return "--nmea-tcp-wait takes 1 to " + std::to_string(NmeaTcpServer::kDefaultMaxClients) +
               " clients, not '" + v + "'";
      options.nmeaTcpWait = static_cast<int>(count);
    } else if (arg == "--gpx" || arg == "--kml" || arg == "--csv") {
      std::string& file = arg == "--gpx" ? options.gpx : arg == "--kml" ? options.kml : options.csv;
      if (!value(file) || file.empty()) return arg + " needs a file name";
    } else if (arg == "--list-ports") {
      options.listPorts = true;
    } else if (arg == "--root") {
      if (!value(options.root) || options.root.empty()) return "--root needs a directory";
    } else if (arg.size() > 1 && arg[0] == '-') {
      return "unknown option '" + arg + "'";
    } else {
      options.files.push_back(arg);
    }
  }
  if (options.help) return "";
  if (!options.truth.empty() && !options.stats) return "--truth needs --stats";
  if (options.nmeaTcpWait > 0 && options.nmeaTcp.empty()) return "--nmea-tcp-wait needs --nmea-tcp";
  if (options.help || options.listPorts) return "";
  if (!options.port.empty()) {
    if (!options.files.empty()) return "give either --port or input files, not both";
    if (options.format == LogOptions::Format::kCsv) return "--format csv reads files only";
    return "";
  }
  if (options.seconds > 0 || !options.record.empty() || options.baud != "19200")
    return "--baud, --seconds and --record need --port";
  if (options.files.empty()) return "no input file";
  return "";
}
