// The receiver's answer to each command the program sends: Ack or Nak, the data a poll
// asks for, and what the command changes (stored settings, baud rate, protocol).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nmea_output.h"
#include "protocol/geodesy.h"
#include "protocol/receiver_message_encoder.h"
#include "receiver_settings.h"

struct CommandOutcome {
  enum class Switch {
    kNone,
    kBaud,      // binary protocol at `baud`
    kNmea,      // NMEA at `baud` with `nmea`
    kFirmware,  // S-record mode at 38400
  };
  std::vector<Payload> replies;  // sent in this order, before any switch
  Switch change = Switch::kNone;
  int baud = 0;
  NmeaSettings nmea;
  // Messages the receiver sends now after the replies: a "send now" rate change, the
  // clock status poll.
  std::vector<uint8_t> sendNow;
  bool restart = false;  // the navigation was reset
  double acquireSeconds = 0;
  bool moveTo = false;
  Ecef position;
  bool setTime = false;
  uint16_t week = 0;
  uint32_t tow = 0;
  std::string note;  // for the simulator's stderr
};

class CommandHandler {
 public:
  explicit CommandHandler(ReceiverSettings& settings) : settings_(settings) {}

  // `payload` is a verified command, identifier first.
  CommandOutcome Handle(const std::vector<uint8_t>& payload);

  // The receiver's version text for its generation.
  static std::string VersionText(int generation);

 private:
  ReceiverSettings& settings_;
};
