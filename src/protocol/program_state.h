// Program-wide values shared by the receive path, the feeds and the shell. One object
// owned by the application and passed by reference, so each test starts from a fresh one.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/message_record.h"

struct ProgramState {
  // -1 detection pending, 0 unknown, 1 or 2.
  int RxSoftwareGeneration = -1;
  // Automatic detection of the receiver software on opening the serial port.
  bool autoDetection = true;
  // Set while the "Selection of Target Receiver Software" dialog is showing.
  bool targetSelectionShowing = false;

  // The last text line or text message (id 255), zero-terminated.
  char AsciiText[256] = {};
  uint8_t AsciiTextLength = 0;

  // Collections of the almanac and ephemeris polls; entry n-1 holds satellite n.
  uint16_t AlmanacTable[kCollectionSatellites][kAlmanacWords] = {};
  uint16_t EphemerisTable[kCollectionSatellites][kEphemerisWords] = {};
  // File names chosen for the next complete collection; empty when none.
  std::string pendingAlmanacFile;
  std::string pendingEphemerisFile;

  // Set while the main frame shows its views arranged for text data.
  bool textMode = false;

  // One-shot message box gate: cleared when the box is shown, re-armed by every
  // delivered frame or line.
  int noticeArmed = 1;
  int developerOptions = 0;
  int traceEnabled = 0;

  // Time of the record most recently handed on by a CSV replay.
  uint16_t lastWeek = 0;
  uint32_t lastTow = 0;

  // The random data stream: never reset while the program runs, so every run
  // produces the same data.
  int32_t packetCount = 0;
  int32_t randomTow = 10;
  uint32_t randomGenerator = 1;
};
