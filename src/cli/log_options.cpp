/*
 * Parses the command line of the headless decoder into LogOptions with getopt_long, then checks
 * how the options combine. ParseLogOptions returns an empty string on success and otherwise the
 * first error message, leaving the options filled up to that point. File arguments come back in
 * order among the options. Message id lists go through ParseIdList into the selected array.
 */
#include "cli/log_options.h"

#include <getopt.h>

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

// Accepts comma-separated ids and ranges from 0 to 255 and sets selected[id] to 1 for each.
// selected must hold 256 entries and is not cleared first. Example: "2,4,7-13,255" sets 2, 4, 7
// through 13 and 255. An empty text, a trailing comma, a reversed range such as 9-3, a negative id
// or any other character fails, possibly after some ids were already set.
bool ParseIdList(const char* text, int* selected) {
  const char* p = text;
  while (*p) {
    char* end = nullptr;
    long first = std::strtol(p, &end, 10);
    // This range check and the one below keep every index written within 0..255.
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
  // The loop never runs for an empty text, so this line is what rejects it.
  return text[0] != '\0';
}

// Values of the options that have no short form.
enum LongOnly {
  // Starting at 256 keeps these codes clear of every character a short option can return.
  kHeader = 256,
  kStats,
  kTruth,
  kProfile,
  kNmeaTcp,
  kNmeaTcpWait,
  kGpx,
  kKml,
  kCsv,
  kListPorts,
  kRoot,
};

const option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"format", required_argument, nullptr, 'f'},
    {"messages", required_argument, nullptr, 'm'},
    {"all", no_argument, nullptr, 'a'},
    {"dev", no_argument, nullptr, 'd'},
    {"generation", required_argument, nullptr, 'g'},
    {"header", no_argument, nullptr, kHeader},
    {"output", required_argument, nullptr, 'o'},
    {"stats", no_argument, nullptr, kStats},
    {"truth", required_argument, nullptr, kTruth},
    {"profile", required_argument, nullptr, kProfile},
    {"port", required_argument, nullptr, 'p'},
    {"baud", required_argument, nullptr, 'b'},
    {"seconds", required_argument, nullptr, 's'},
    {"record", required_argument, nullptr, 'r'},
    {"nmea-tcp", required_argument, nullptr, kNmeaTcp},
    {"nmea-tcp-wait", required_argument, nullptr, kNmeaTcpWait},
    {"gpx", required_argument, nullptr, kGpx},
    {"kml", required_argument, nullptr, kKml},
    {"csv", required_argument, nullptr, kCsv},
    {"list-ports", no_argument, nullptr, kListPorts},
    {"root", required_argument, nullptr, kRoot},
    {nullptr, 0, nullptr, 0},
};

// "-" first: files come back in order among the options; ":" next: a missing value
// is reported by us, not by getopt.
const char kShortOptions[] = "-:hf:m:adg:o:p:b:s:r:";

// Names the option by its long form, whatever form was typed. The caller passes the letter or long
// code that getopt left in optopt.
std::string MissingValue(int option) {
  switch (option) {
    case 'f':
      return "--format needs a value";
    case 'm':
      return "--messages needs a list of ids";
    case 'g':
      return "--generation needs 1 or 2";
    case 'o':
      return "--output needs a file name";
    case kTruth:
      return "--truth needs a file name";
    case kProfile:
      return "--profile needs a file name";
    case 'p':
      return "--port needs a port name";
    case 'b':
      return "--baud needs a rate";
    case 's':
      return "--seconds needs a number";
    case 'r':
      return "--record needs a file name";
    case kNmeaTcp:
      return "--nmea-tcp needs [ADDR:]PORT";
    case kNmeaTcpWait:
      return "--nmea-tcp-wait needs a number of clients";
    case kGpx:
      return "--gpx needs a file name";
    case kKml:
      return "--kml needs a file name";
    case kCsv:
      return "--csv needs a file name";
    case kRoot:
      return "--root needs a directory";
    default:
      return "missing value";
  }
}

// The option getopt refused: a long one as written, a short one on its own.
std::string Refused(const char* element, int shortOption) {
  // A long option, or any refusal with optopt 0, is returned as written. A short option inside a
  // group such as -xq is shown as its single letter.
  if (std::strncmp(element, "--", 2) == 0 || shortOption == 0) return element;
  return std::string("-") + static_cast<char>(shortOption);
}

}  // namespace

std::string ParseLogOptions(int argc, char** argv, LogOptions& options) {
  optind = 0;  // a fresh scan on every call
  // Errors are reported through the ':' and default cases below, not printed by getopt.
  opterr = 0;
  for (;;) {
    // Records which argv element is about to be scanned, for the unknown-option message. After the
    // reset optind is 0, but scanning starts at 1.
    const int element = optind == 0 ? 1 : optind;
    const int c = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
    if (c == -1) break;
    // Options without a value leave optarg null, which becomes an empty string. An empty value
    // such as --port= is also empty and is refused as missing by the cases that check for it.
    const std::string v = optarg ? optarg : "";
    switch (c) {
      // The leading '-' in kShortOptions makes getopt return 1 for each non-option argument, in
      // order.
      case 1:
        options.files.push_back(v);
        break;
      case 'h':
        options.help = true;
        break;
      case 'f':
        // hex is accepted as a name but read as binary.
        if (v == "binary" || v == "hex")
          options.format = LogOptions::Format::kBinary;
        else if (v == "csv")
          options.format = LogOptions::Format::kCsv;
        else
          return "unknown format '" + v + "' (binary, hex or csv)";
        break;
      case 'm':
        // Several --messages options add to the same array. The last of -m, -a and -d decides the
        // selection kind.
        if (!ParseIdList(v.c_str(), options.selected)) return "bad message id list '" + v + "'";
        options.selection = LogOptions::Selection::kList;
        break;
      case 'a':
        options.selection = LogOptions::Selection::kAll;
        break;
      case 'd':
        options.selection = LogOptions::Selection::kDeveloper;
        break;
      case 'g':
        // Only the exact texts 1 and 2 pass, so atoi sees nothing else.
        if (v != "1" && v != "2") return "--generation takes 1 or 2, not '" + v + "'";
        options.generation = std::atoi(v.c_str());
        break;
      case kHeader:
        options.header = true;
        break;
      case 'o':
        options.output = v;
        break;
      case kStats:
        options.stats = true;
        break;
      case kTruth:
        if (v.empty()) return MissingValue(c);
        options.truth = v;
        break;
      case kProfile:
        options.profile = v;
        break;
      case 'p':
        if (v.empty()) return MissingValue(c);
        options.port = v;
        break;
      case 'b': {
        char* end = nullptr;
        long rate = std::strtol(v.c_str(), &end, 10);
        // Trailing characters, zero and negative rates fail. The text is stored, not the number,
        // and the later check compares that text with 19200.
        if (v.empty() || *end || rate <= 0) return "bad baud rate '" + v + "'";
        options.baud = v;
        break;
      }
      case 's': {
        char* end = nullptr;
        // The *end test refuses trailing text, and !(seconds > 0) also refuses NaN, which compares
        // false.
        double seconds = std::strtod(v.c_str(), &end);
        // At most a year, so the deadline in milliseconds cannot overflow.
        if (v.empty() || *end || !(seconds > 0) || seconds > 366.0 * 86400)
          return "bad number of seconds '" + v + "'";
        options.seconds = seconds;
        break;
      }
      case 'r':
        if (v.empty()) return MissingValue(c);
        options.record = v;
        break;
      case kNmeaTcp: {
        std::string address, error;
        uint16_t port = 0;
        // The address is parsed only to validate it; the text as typed is what gets stored.
        if (!ParseListenAddress(v, &address, &port, &error)) return "--nmea-tcp: " + error;
        options.nmeaTcp = v;
        break;
      }
      case kNmeaTcpWait: {
        char* end = nullptr;
        const long count = std::strtol(v.c_str(), &end, 10);
        // Example: with a limit of 8, --nmea-tcp-wait 0 or 9 fails and 3 is stored as 3.
        if (v.empty() || *end || count < 1 ||
            count > static_cast<long>(NmeaTcpServer::kDefaultMaxClients))
          return "--nmea-tcp-wait takes 1 to " + std::to_string(NmeaTcpServer::kDefaultMaxClients) +
                 " clients, not '" + v + "'";
        options.nmeaTcpWait = static_cast<int>(count);
        break;
      }
      case kGpx:
      case kKml:
      case kCsv:
        // One case serves three options; the code picks the field that receives the file name.
        if (v.empty()) return MissingValue(c);
        (c == kGpx ? options.gpx : c == kKml ? options.kml : options.csv) = v;
        break;
      case kListPorts:
        options.listPorts = true;
        break;
      case kRoot:
        if (v.empty()) return MissingValue(c);
        options.root = v;
        break;
      case ':':
        // optopt holds the short letter or long code whose value was missing.
        return MissingValue(optopt);
      default:
        // Anything else, including '?', is an option getopt did not recognise.
        return "unknown option '" + Refused(argv[element], optopt) + "'";
    }
  }
  // After "--" everything is a file.
  for (int i = optind; i < argc; ++i) options.files.push_back(argv[i]);
  // With --help no combination is checked, so help succeeds once every option has parsed.
  if (options.help) return "";
  // These pairings are checked before the port and file rules, so they apply in both modes.
  if (!options.truth.empty() && !options.stats) return "--truth needs --stats";
  if (options.nmeaTcpWait > 0 && options.nmeaTcp.empty()) return "--nmea-tcp-wait needs --nmea-tcp";
  if (options.help || options.listPorts) return "";
  // A live port excludes input files, and its bytes are read as binary, so csv is refused.
  if (!options.port.empty()) {
    if (!options.files.empty()) return "give either --port or input files, not both";
    if (options.format == LogOptions::Format::kCsv) return "--format csv reads files only";
    return "";
  }
  // Without --port, a changed baud, a positive duration or a record file is an error. The baud
  // counts as changed only by its text, so --baud 19200 alone passes.
  if (options.seconds > 0 || !options.record.empty() || options.baud != "19200")
    return "--baud, --seconds and --record need --port";
  // Reaching here means file mode with nothing to read. --list-ports returned earlier, since it
  // needs no input.
  if (options.files.empty()) return "no input file";
  return "";
}
