// Command-line options of corvane-sim.
#pragma once

#include <string>

struct SimOptions {
  std::string linkPath;  // stable symlink to the slave; empty for none
  int baud = 19200;      // the receiver's binary baud rate at power-up
  int generation = 2;    // receiver software generation, 1 or 2
  double lat = 0;        // start position; used when `positionGiven`
  double lon = 0;
  double height = 0;
  bool positionGiven = false;
  double seconds = 0;  // run time; 0 runs until a signal
  std::string countFile;
  std::string truthFile;  // the true position each second, as a truth file

  bool okToSend = false;
  bool breakOn9600 = true;  // take the host switching to 9600 baud for a break

  // Firmware replies: "" answers S5/SA/SE as the records deserve; else this code always.
  std::string srecReply;
  bool srecSilent = false;
  double srecLinger = 5;  // seconds of quiet after an end record before leaving

  // Faults. Rates are the chance per frame, 0 to 1.
  double checksumErrors = 0;
  double truncate = 0;
  double noise = 0;
  double silentAfter = -1;  // seconds; negative for never
  double silentFor = -1;    // seconds; negative for ever
  double unplugAfter = -1;
  double unplugFor = 2;

  unsigned seed = 1;
};

// Fills `options` from argv. Returns "" to run, "help" when the usage was asked for, else
// the error text.
std::string ParseSimOptions(int argc, char** argv, SimOptions* options);

const char* SimUsage();
