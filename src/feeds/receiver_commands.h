// The commands the program sends to the receiver through the measured feed's serial
// source. Each takes what its dialog gathered, re-reads the "Data Sources" settings,
// sends nothing unless the receiver is on an open serial port, and drains the port
// after sending so held output never outlives the command.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "protocol/command_encoders.h"

class CMeasuredFeed;
class CSerialSource;
class Clock;
struct DataSourceSettings;
struct FeedContext;

// The navigation initialisation as stored in the "ReceiverInit" settings.
NavigationInitialization InitializationFromSettings(const DataSourceSettings& settings);

class ReceiverCommands {
 public:
  // The DozeCycle dialog: edits the values in place, false when cancelled.
  using LowPowerDialog = std::function<bool(LowPower&)>;

  ReceiverCommands(CMeasuredFeed& feed, FeedContext& context, const Clock& clock);

  // True when a command would be sent now; lets the caller skip a dialog whose
  // result would be dropped.
  bool Ready();

  void PollSoftwareVersion();       // 132
  void PollClockStatus();           // 144
  void PollAlmanac();               // 146
  void PollEphemeris();             // 147
  void PollNavigationParameters();  // 152
  void SwitchToUser1Protocol();     // 135
  // 128 alone; the link steps around it are LinkProcedures::InitializeReceiverLink.
  void SendNavigationInitialization(const NavigationInitialization& init);
  void SendDgpsSource(const DgpsSource& value);              // 133
  void SendSetDgpsPort(const SerialPortTexts& texts);        // 145
  void SendNavigationMode(const NavigationMode& value);      // 136
  void SendDopMask(const DopMask& value);                    // 137
  void SendDgpsMode(const DgpsMode& value);                  // 138
  void SendElevationMask(const ElevationMask& value);        // 139
  void SendPowerMask(const PowerMask& value);                // 140
  void SendStaticNavigation(const StaticNavigation& value);  // 143
  // 150; nothing when no operating mode is selected.
  void SendOperatingMode(const OperatingMode& value);
  // 151, and 167 for generation 2. Runs the dialog until it is cancelled or gives an
  // acceptable duty cycle; a refused one is explained and the dialog shown again.
  void SendLowPower(const LowPowerDialog& dialog, LowPower values = {});
  // 165 or 182. When the receiver UART the PC is linked to changes its rate, the
  // host port follows once the message is out.
  void SendUartConfiguration(const UartConfiguration& value);
  void SendMessageRate(const MessageRate& value);  // 166
  // 130 from an almanac file; a format error is shown and nothing is sent.
  void SendSetAlmanac(const std::string& path);
  // One 149 per satellite line of an ephemeris file; lines before a format error
  // stay sent.
  void SendSetEphemeris(const std::string& path);

 private:
  // Sends the payloads in order and drains; nothing when the precondition fails.
  void Send(const std::vector<Payload>& payloads);
  void Send(const Payload& payload) { Send(std::vector<Payload>{payload}); }

  CMeasuredFeed& feed_;
  FeedContext& context_;
  const Clock& clock_;
};
