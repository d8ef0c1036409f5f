/*
 * Parses the command line with getopt_long into a SimOptions, one option at a time. Each value is
 * checked as it arrives, and the first bad one ends the scan with a message; fields of options not
 * given keep what the caller's SimOptions held. ParseNumber requires the whole text to be a
 * number, BadValue words the complaint, and Refused names an option getopt did not know. After the
 * scan, a leftover argument or fault rates adding up past 1 are refused.
 */
#include "sim_options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/posix_serial_port.h"

namespace {

// Only text that strtod consumes entirely, without a range error, is accepted. "12abc" fails on
// its trailing text, "1e999" fails because errno is set, and leading blanks are skipped by strtod.
bool ParseNumber(const char* text, double* out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text, &end);
  if (errno != 0 || end == text || *end != '\0') return false;
  *out = value;
  return true;
}

// The range [0, 1] includes both ends. NaN fails both comparisons and is refused.
bool IsRate(double value) {
  return value >= 0 && value <= 1;
}

// Values of the long options (only --help has a short form).
enum LongOnly {
  // Starting at 256 puts every value above a char, so none collides with 'h', ':' or the 1 that
  // getopt_long returns for operands.
  kLink = 256,
  kBaud,
  kGeneration,
  kLat,
  kLon,
  kHeight,
  kSeconds,
  kTruth,
  kCountFile,
  kOkToSend,
  kNoBreakDetect,
  kSrecReply,
  kSrecSilent,
  kSrecLinger,
  kChecksumErrors,
  kTruncate,
  kNoise,
  kSilentAfter,
  kSilentFor,
  kUnplugAfter,
  kUnplugFor,
  kSeed,
};

const option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"link", required_argument, nullptr, kLink},
    {"baud", required_argument, nullptr, kBaud},
    {"generation", required_argument, nullptr, kGeneration},
    {"lat", required_argument, nullptr, kLat},
    {"lon", required_argument, nullptr, kLon},
    {"height", required_argument, nullptr, kHeight},
    {"seconds", required_argument, nullptr, kSeconds},
    {"truth", required_argument, nullptr, kTruth},
    {"count-file", required_argument, nullptr, kCountFile},
    {"ok-to-send", no_argument, nullptr, kOkToSend},
    {"no-break-detect", no_argument, nullptr, kNoBreakDetect},
    {"srec-reply", required_argument, nullptr, kSrecReply},
    {"srec-silent", no_argument, nullptr, kSrecSilent},
    {"srec-linger", required_argument, nullptr, kSrecLinger},
    {"checksum-errors", required_argument, nullptr, kChecksumErrors},
    {"truncate", required_argument, nullptr, kTruncate},
    {"noise", required_argument, nullptr, kNoise},
    {"silent-after", required_argument, nullptr, kSilentAfter},
    {"silent-for", required_argument, nullptr, kSilentFor},
    {"unplug-after", required_argument, nullptr, kUnplugAfter},
    {"unplug-for", required_argument, nullptr, kUnplugFor},
    {"seed", required_argument, nullptr, kSeed},
    {nullptr, 0, nullptr, 0},
};

// "-" first: operands come back in order, so the first one is refused where it stands;
// ":" next: a missing value is reported by us, not by getopt.
const char kShortOptions[] = "-:h";

// The text for an option whose value is missing or not one it takes.
std::string BadValue(int option) {
  // Every option declared with required_argument has its own text here. The same text serves a
  // missing value and one that parses but lies outside the option's range.
  switch (option) {
    case kLink:
      return "--link needs a path";
    case kBaud:
      return "--baud needs a supported baud rate";
    case kGeneration:
      return "--generation must be 1 or 2";
    case kLat:
      return "--lat needs -90 to 90";
    case kLon:
      return "--lon needs -180 to 180";
    case kHeight:
      return "--height needs -1000 to 100000 metres";
    case kSeconds:
      return "--seconds needs a number >= 0";
    case kTruth:
      return "--truth needs a file name";
    case kCountFile:
      return "--count-file needs a file name";
    case kSrecReply:
      return "--srec-reply needs a code";
    case kSrecLinger:
      return "--srec-linger needs seconds";
    case kChecksumErrors:
      return "--checksum-errors needs a rate from 0 to 1";
    case kTruncate:
      return "--truncate needs a rate from 0 to 1";
    case kNoise:
      return "--noise needs a rate from 0 to 1";
    case kSilentAfter:
      return "--silent-after needs seconds";
    case kSilentFor:
      return "--silent-for needs seconds";
    case kUnplugAfter:
      return "--unplug-after needs seconds";
    case kUnplugFor:
      return "--unplug-for needs seconds";
    case kSeed:
      return "--seed needs a number";
    default:
      return "missing value";
  }
}

// The option getopt refused: a long one as written, a short one on its own.
std::string Refused(const char* element, int shortOption) {
  // A long option is quoted as written, including any "=value", so "--bogus=3" comes back whole.
  // For a short one, getopt leaves the unknown character in optopt, so "-q" is reported as "-q".
  if (std::strncmp(element, "--", 2) == 0 || shortOption == 0) return element;
  return std::string("-") + static_cast<char>(shortOption);
}

}  // namespace

const char* SimUsage() {
  return "Usage: corvane-sim [options]\n"
         "A simulated GPS receiver on a pseudo-terminal. Prints the device path on the\n"
         "first line of its output, then plays the receiver's side of the protocol.\n"
         "\n"
         "  --link PATH            also make PATH a symlink to the device (kept across unplugs);\n"
         "                         PATH must not exist, except as a link left by a simulator\n"
         "                         that was killed\n"
         "  --baud N               binary baud rate at start (default 19200)\n"
         "  --generation 1|2       receiver software generation (default 2)\n"
         "  --lat DEG --lon DEG --height M\n"
         "                         start position (default: the random data's base position)\n"
         "  --seconds S            stop after S seconds (default: run until SIGINT/SIGTERM)\n"
         "  --count-file FILE      write the frame counts there on exit\n"
         "  --truth FILE           write the true position each second to FILE, a truth\n"
         "                         file whose first line gives its TrueWeekNo and TrueTOW\n"
         "  --ok-to-send           send OK-to-send off and on around each burst\n"
         "  --no-break-detect      do not take a host switch to 9600 baud for a serial break\n"
         "  --srec-reply CODE      answer every firmware record with S<CODE> (e.g. SE)\n"
         "  --srec-silent          never answer firmware records\n"
         "  --srec-linger S        quiet seconds after an end record before leaving firmware\n"
         "                         mode (default 5)\n"
         "  --checksum-errors R    chance per frame of a wrong checksum (0 to 1)\n"
         "  --truncate R           chance per frame of cutting it short\n"
         "  --noise R              chance per frame of a noise burst before it\n"
         "  --silent-after S [--silent-for S]   stop talking after S seconds\n"
         "  --unplug-after S [--unplug-for S]   close the device, reopen it S later\n"
         "  --seed N               seed of the fault generator (default 1)\n"
         "  --help                 this text\n"
         "\n"
         "Signals: SIGUSR1 acts as a serial break (back to binary at 9600 baud).\n"
         "A break itself cannot be seen on a pseudo-terminal; the host reopening the line at\n"
         "9600 baud from another rate is taken as one.\n";
}

std::string ParseSimOptions(int argc, char** argv, SimOptions* o) {
  optind = 0;  // a fresh scan on every call
  opterr = 0;
  for (;;) {
    // optind is 0 before the first call and afterwards names the next argument to scan. It is
    // saved before getopt_long moves it, so the default case can quote the element that held a
    // refused option.
    const int element = optind == 0 ? 1 : optind;
    const int c = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
    if (c == -1) break;
    const char* text = optarg;
    double v = 0;
    auto number = [&](double* out) { return ParseNumber(text, out); };
    switch (c) {
      case 'h':
        return "help";
      case kLink:
        if (*text == '\0') return BadValue(c);
        o->linkPath = text;
        break;
      case kBaud:
        // The value must be a whole, supported rate. 19200 passes, while 19200.5 passes
        // IsSupportedBaudRate as 19200 but then fails the whole-number test.
        if (!number(&v) || !IsSupportedBaudRate(static_cast<int>(v)) || v != static_cast<int>(v)) {
          return BadValue(c);
        }
        o->baud = static_cast<int>(v);
        break;
      case kGeneration:
        if (!number(&v) || (v != 1 && v != 2)) return BadValue(c);
        o->generation = static_cast<int>(v);
        break;
      case kLat:
        // Any one of lat, lon or height marks the position as given. The others keep whatever the
        // SimOptions already held.
        if (!number(&o->lat) || o->lat < -90 || o->lat > 90) return BadValue(c);
        o->positionGiven = true;
        break;
      case kLon:
        if (!number(&o->lon) || o->lon < -180 || o->lon > 180) return BadValue(c);
        o->positionGiven = true;
        break;
      case kHeight:
        if (!number(&o->height) || o->height < -1000 || o->height > 100000) return BadValue(c);
        o->positionGiven = true;
        break;
      case kSeconds:
        if (!number(&o->seconds) || o->seconds < 0) return BadValue(c);
        break;
      case kTruth:
        if (*text == '\0') return BadValue(c);
        o->truthFile = text;
        break;
      case kCountFile:
        if (*text == '\0') return BadValue(c);
        o->countFile = text;
        break;
      case kOkToSend:
        o->okToSend = true;
        break;
      case kNoBreakDetect:
        o->breakOn9600 = false;
        break;
      case kSrecReply: {
        std::string code = text;
        // The S is optional, so "SE" and "E" both store "E", while "S" alone stores "S". What
        // remains must be one printable non-space character; "SEE" is refused.
        if (code.size() == 2 && code[0] == 'S') code = code.substr(1);
        if (code.size() != 1 || code[0] < 0x21 || code[0] > 0x7E) {
          return "--srec-reply needs one code character, e.g. SE";
        }
        o->srecReply = code;
        break;
      }
      case kSrecSilent:
        o->srecSilent = true;
        break;
      case kSrecLinger:
        if (!number(&o->srecLinger) || o->srecLinger < 0) return BadValue(c);
        break;
      case kChecksumErrors:
        if (!number(&o->checksumErrors) || !IsRate(o->checksumErrors)) return BadValue(c);
        break;
      case kTruncate:
        if (!number(&o->truncate) || !IsRate(o->truncate)) return BadValue(c);
        break;
      case kNoise:
        if (!number(&o->noise) || !IsRate(o->noise)) return BadValue(c);
        break;
      case kSilentAfter:
        if (!number(&o->silentAfter) || o->silentAfter < 0) return BadValue(c);
        break;
      case kSilentFor:
        if (!number(&o->silentFor) || o->silentFor < 0) return BadValue(c);
        break;
      case kUnplugAfter:
        if (!number(&o->unplugAfter) || o->unplugAfter < 0) return BadValue(c);
        break;
      case kUnplugFor:
        if (!number(&o->unplugFor) || o->unplugFor < 0) return BadValue(c);
        break;
      case kSeed:
        // The range is checked before the cast, so the value fits 32 unsigned bits. The fraction
        // is dropped, so 7.9 gives seed 7.
        if (!number(&v) || v < 0 || v > 4294967295.0) return BadValue(c);
        o->seed = static_cast<unsigned>(v);
        break;
      case ':':
        // Because ':' is in the short options, a required value missing at the end of argv comes
        // back as ':' with the option's value in optopt.
        return BadValue(optopt);
      case 1:  // the simulator takes no operands
        // In "-" mode every non-option argument comes back as 1 with the word in optarg. A stray
        // "extra" therefore ends parsing as "unknown option extra".
        return std::string("unknown option ") + text;
      default:
        return "unknown option " + Refused(argv[element], optopt);
    }
  }
  // Reached when getopt stops early, as at a "--" argument, which leaves optind on the next word:
  // "-- x" reports x.
  if (optind < argc) return std::string("unknown option ") + argv[optind];
  // Checked after the scan, since the two options may come in either order. 0.6 and 0.5 make 1.1
  // and are refused, while 0.5 each passes; --noise is not in the sum.
  if (o->truncate + o->checksumErrors > 1) {
    return "--checksum-errors and --truncate add up to more than 1";
  }
  return std::string();
}
