// Command line of corvane-log.
#pragma once

#include <string>
#include <vector>

struct LogOptions {
  enum class Format { kBinary, kCsv };
  enum class Selection { kDefault, kDeveloper, kAll, kList };

  Format format = Format::kBinary;
  Selection selection = Selection::kDefault;
  int selected[256] = {};  // for kList
  int generation = -1;     // preset of the receiver software generation
  bool header = false;     // write the opening and closing lines
  std::string output;      // empty: stdout
  std::string profile;     // empty: a private in-memory profile
  std::vector<std::string> files;
  // Live decoding instead of files: the serial port, its rate, how long (0: until
  // interrupted) and where to keep a capture of every byte read.
  std::string port;
  std::string baud = "19200";
  double seconds = 0;
  std::string record;
  // Fix statistics at the end of the run, with accuracy against a truth file.
  bool stats = false;
  std::string truth;
  // Outputs beside the log: NMEA sentences over TCP ("[ADDR:]PORT") and track files.
  std::string nmeaTcp;
  int nmeaTcpWait = 0;  // clients to wait for before decoding starts
  std::string gpx, kml, csv;
  // Print the serial ports found below `root` and do nothing else.
  bool listPorts = false;
  std::string root = "/";
  bool help = false;
};

// Returns "" or the error text for a usage error.
std::string ParseLogOptions(int argc, char** argv, LogOptions& options);

extern const char* const kLogUsage;
