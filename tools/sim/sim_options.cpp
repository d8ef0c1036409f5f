#include "sim_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/posix_serial_port.h"

namespace {

bool ParseNumber(const char* text, double* out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text, &end);
  if (errno != 0 || end == text || *end != '\0') return false;
  *out = value;
  return true;
}

bool IsRate(double value) {
  return value >= 0 && value <= 1;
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
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char** out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    auto number = [&](double* out) {
      const char* text = nullptr;
      return value(&text) && ParseNumber(text, out);
    };
    const char* text = nullptr;
    double v = 0;
    if (arg == "--help" || arg == "-h") return "help";
    if (arg == "--link") {
      if (!value(&text) || *text == '\0') return "--link needs a path";
      o->linkPath = text;
    } else if (arg == "--baud") {
      if (!number(&v) || !IsSupportedBaudRate(static_cast<int>(v)) || v != static_cast<int>(v)) {
        return "--baud needs a supported baud rate";
      }
      o->baud = static_cast<int>(v);
    } else if (arg == "--generation") {
      if (!number(&v) || (v != 1 && v != 2)) return "--generation must be 1 or 2";
      o->generation = static_cast<int>(v);
    } else if (arg == "--lat") {
      if (!number(&o->lat) || o->lat < -90 || o->lat > 90) return "--lat needs -90 to 90";
      o->positionGiven = true;
    } else if (arg == "--lon") {
      if (!number(&o->lon) || o->lon < -180 || o->lon > 180) return "--lon needs -180 to 180";
      o->positionGiven = true;
    } else if (arg == "--height") {
      if (!number(&o->height) || o->height < -1000 || o->height > 100000) {
        return "--height needs -1000 to 100000 metres";
      }
      o->positionGiven = true;
    } else if (arg == "--seconds") {
      if (!number(&o->seconds) || o->seconds < 0) return "--seconds needs a number >= 0";
    } else if (arg == "--truth") {
      if (!value(&text) || *text == '\0') return "--truth needs a file name";
      o->truthFile = text;
    } else if (arg == "--count-file") {
      if (!value(&text) || *text == '\0') return "--count-file needs a file name";
      o->countFile = text;
    } else if (arg == "--ok-to-send") {
      o->okToSend = true;
    } else if (arg == "--no-break-detect") {
      o->breakOn9600 = false;
    } else if (arg == "--srec-reply") {
      if (!value(&text)) return "--srec-reply needs a code";
      std::string code = text;
      if (code.size() == 2 && code[0] == 'S') code = code.substr(1);
      if (code.size() != 1 || code[0] < 0x21 || code[0] > 0x7E) {
        return "--srec-reply needs one code character, e.g. SE";
      }
      o->srecReply = code;
    } else if (arg == "--srec-silent") {
      o->srecSilent = true;
    } else if (arg == "--srec-linger") {
      if (!number(&o->srecLinger) || o->srecLinger < 0) return "--srec-linger needs seconds";
    } else if (arg == "--checksum-errors") {
      if (!number(&o->checksumErrors) || !IsRate(o->checksumErrors)) {
        return "--checksum-errors needs a rate from 0 to 1";
      }
    } else if (arg == "--truncate") {
      if (!number(&o->truncate) || !IsRate(o->truncate))
        return "--truncate needs a rate from 0 to 1";
    } else if (arg == "--noise") {
      if (!number(&o->noise) || !IsRate(o->noise)) return "--noise needs a rate from 0 to 1";
    } else if (arg == "--silent-after") {
      if (!number(&o->silentAfter) || o->silentAfter < 0) return "--silent-after needs seconds";
    } else if (arg == "--silent-for") {
      if (!number(&o->silentFor) || o->silentFor < 0) return "--silent-for needs seconds";
    } else if (arg == "--unplug-after") {
      if (!number(&o->unplugAfter) || o->unplugAfter < 0) return "--unplug-after needs seconds";
    } else if (arg == "--unplug-for") {
      if (!number(&o->unplugFor) || o->unplugFor < 0) return "--unplug-for needs seconds";
    } else if (arg == "--seed") {
      if (!number(&v) || v < 0 || v > 4294967295.0) return "--seed needs a number";
      o->seed = static_cast<unsigned>(v);
    } else {
      return "unknown option " + arg;
    }
  }
  if (o->truncate + o->checksumErrors > 1) {
    return "--checksum-errors and --truncate add up to more than 1";
  }
  return std::string();
}
