// NMEA sentences the program writes, and the binary message that switches the
// receiver from its binary protocol to NMEA. Text only; the link procedures that send
// them and move the host port live with the serial source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "protocol/command_encoders.h"

// Sentences longer than this are not written at all.
constexpr size_t kMaxNmeaText = 1023;

// Exclusive-or of the bytes between "$" and "*".
uint8_t NmeaChecksum(const char* text, size_t n);

// CR LF "$" text "*hh" CR LF, with `text` taken up to `n` bytes or its first zero byte.
// Empty when n is above kMaxNmeaText.
std::string BuildNmeaSentence(const char* text, size_t n);
std::string BuildNmeaSentence(const std::string& text);

// True when `line` holds one sentence, "$" text "*hh", optionally surrounded by CR and
// LF, whose two hexadecimal digits match the text.
bool NmeaChecksumValid(const char* line, size_t n);
// The text between "$" and "*" of a valid sentence; empty otherwise.
std::string NmeaSentenceText(const char* line, size_t n);

// Switch the receiver to the binary protocol at 8 data bits, 1 stop bit, no parity.
extern const char kSwitchToBinary38400[];  // "PVLK100,0,38400,8,1,0"
extern const char kSwitchToBinary19200[];  // "PVLK100,0,19200,8,1,0"
// Sent after switching to NMEA when development data is wanted.
extern const char kEnableDevelopmentNmea[];  // "PVLK105,01"

// Protocol synchronisation aims at 38400 baud for generation 2, else 19200.
const char* SynchronizeSentence(int rxSoftwareGeneration);
const char* SynchronizeBaud(int rxSoftwareGeneration);
constexpr int kSynchronizeRateCount = 7;
extern const char* const kSynchronizeBaudRates[kSynchronizeRateCount];

// ---------------------------------------------------------------- 129
enum NmeaMode : uint8_t {
  kNmeaOn = 0,
  kNmeaOff = 1,
  kNmeaEnable = 2,
  kNmeaDisable = 3,
  kNmeaSendingBreak = 4,
};
// "On", "Off", "Enable", "Disable", "Sending Break"; empty for other modes.
const char* NmeaModeName(int mode);

constexpr int kNmeaMessageCount = 10;
// What the "Select NMEA Messages" dialog hands to the protocol switch.
struct NmeaSelection {
  // Per message in list order (GGA, GLL, GSA, GSV, RMC, VTG, MSS, User 8 to 10);
  // 0 = off. The dialog keeps them within 0 to 255.
  int32_t rates[kNmeaMessageCount] = {};
  bool useChecksums = false;
  std::string baud = "19200";
  bool developmentData = false;
};

// The values used when the mode is switched without the dialog: no messages,
// no checksums, 19200 baud.
NmeaSelection NmeaSelectionWithoutDialog();

// The 24-byte "MID_SetNMEAMode" payload.
Payload EncodeSetNmeaMode(uint8_t mode, const NmeaSelection& selection);
