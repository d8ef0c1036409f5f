/*
 * Turns the program's receiver commands into encoded payloads and writes them to the measured
 * feed's serial source. Most commands go through Send, which fetches the command port afresh,
 * skips empty payloads and drains once after the batch. The dialog- and file-driven commands check
 * Ready first, so they neither show nor load anything without a port. The UART configuration
 * writes and drains by itself. If the link rate changes, it then waits, stores the new baud rate,
 * reopens the feed and resets the serial frame receiver.
 */
#include "feeds/receiver_commands.h"

#include "document/almanac_files.h"
#include "document/data_source_settings.h"
#include "feeds/measured_feed.h"
#include "feeds/serial_source.h"
#include "platform/app_services.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "protocol/frame_receiver.h"
#include "protocol/program_state.h"

// Integer settings are narrowed with static_cast, and any nonzero flag setting becomes true.
NavigationInitialization InitializationFromSettings(const DataSourceSettings& settings) {
  NavigationInitialization init;
  init.x = static_cast<int32_t>(settings.InitX);
  init.y = static_cast<int32_t>(settings.InitY);
  init.z = static_cast<int32_t>(settings.InitZ);
  init.clock = static_cast<int32_t>(settings.InitClock);
  init.useDosTime = settings.UseDOSTime != 0;
  init.weekNumber = static_cast<uint32_t>(settings.InitWeekNo);
  init.timeOfWeek = static_cast<uint32_t>(settings.InitTOW);
  init.channels = static_cast<uint32_t>(settings.Channels);
  init.resetMode = settings.ResetMode;
  init.rawTrack = settings.EnableRawTrackMessages != 0;
  init.developmentData = settings.EnableDebugMessages != 0;
  init.developmentNmea = settings.EnableDebugNMEA != 0;
  return init;
}

ReceiverCommands::ReceiverCommands(CMeasuredFeed& feed, FeedContext& context, const Clock& clock)
    : feed_(feed), context_(context), clock_(clock) {}

bool ReceiverCommands::Ready() {
  return feed_.CommandPort() != nullptr;
}

// Empty payloads are skipped. The port is still drained once after the loop, even if every payload
// was empty.
void ReceiverCommands::Send(const std::vector<Payload>& payloads) {
  CSerialSource* serial = feed_.CommandPort();
  if (!serial) return;
  for (const Payload& payload : payloads) {
    if (!payload.empty()) serial->SendBinaryMessage(payload.data(), payload.size());
  }
  serial->port.FlushAndDrain();
}

void ReceiverCommands::PollSoftwareVersion() {
  Send(EncodePollSoftwareVersion());
}
void ReceiverCommands::PollClockStatus() {
  Send(EncodePollClockStatus());
}
void ReceiverCommands::PollAlmanac() {
  Send(EncodePollAlmanac());
}
void ReceiverCommands::PollEphemeris() {
  Send(EncodePollEphemeris());
}
void ReceiverCommands::PollNavigationParameters() {
  Send(EncodePollNavigationParameters());
}
void ReceiverCommands::SwitchToUser1Protocol() {
  Send(EncodeSwitchToUser1Protocol());
}

// The clock is read at send time, so each call encodes the current UTC time.
void ReceiverCommands::SendNavigationInitialization(const NavigationInitialization& init) {
  Send(EncodeNavigationInitialization(init, clock_.UtcTime()));
}

void ReceiverCommands::SendDgpsSource(const DgpsSource& value) {
  Send(EncodeDgpsSource(value));
}

void ReceiverCommands::SendSetDgpsPort(const SerialPortTexts& texts) {
  Send(EncodeSetDgpsPort(SerialPortFromTexts(texts)));
}

void ReceiverCommands::SendNavigationMode(const NavigationMode& value) {
  Send(EncodeNavigationMode(value));
}

void ReceiverCommands::SendDopMask(const DopMask& value) {
  Send(EncodeDopMask(value));
}
void ReceiverCommands::SendDgpsMode(const DgpsMode& value) {
  Send(EncodeDgpsMode(value));
}

void ReceiverCommands::SendElevationMask(const ElevationMask& value) {
  Send(EncodeElevationMask(value));
}

void ReceiverCommands::SendPowerMask(const PowerMask& value) {
  Send(EncodePowerMask(value));
}

void ReceiverCommands::SendStaticNavigation(const StaticNavigation& value) {
  Send(EncodeStaticNavigation(value));
}

void ReceiverCommands::SendOperatingMode(const OperatingMode& value) {
  // An empty payload returns before Send is called, so no drain happens either.
  Payload payload = EncodeOperatingMode(value);
  if (!payload.empty()) Send(payload);
}

// The values are held by value across the loop, so a refused entry reappears in the dialog as the
// user left it. Ready is checked first, so the dialog is not shown when nothing could be sent.
void ReceiverCommands::SendLowPower(const LowPowerDialog& dialog, LowPower values) {
  if (!dialog || !Ready()) return;
  for (;;) {
    if (!dialog(values)) return;
    if (DozeCycleAcceptable(values, context_.state.RxSoftwareGeneration)) break;
    context_.services.MessageBox(kDozeCycleNotAcceptable, kBoxOk | kBoxIconExclamation);
  }
  // Updates this far apart look like a silent receiver to the detection.
  if (DozeCycleEndsAutoDetection(values)) context_.state.autoDetection = false;
  Send(EncodeDozeCycle(values, context_.state.RxSoftwareGeneration));
}

void ReceiverCommands::SendUartConfiguration(const UartConfiguration& value) {
  CSerialSource* serial = feed_.CommandPort();
  if (!serial) return;
  const Payload payload = EncodeUartConfiguration(value, context_.state.RxSoftwareGeneration);
  serial->SendBinaryMessage(payload.data(), payload.size());
  serial->port.FlushAndDrain();
  // A zero rate, or one equal to the leading integer of the stored baud text, leaves the host port
  // as it is.
  const uint32_t baud = UartLinkBaud(value);
  const int32_t current = LeadingInteger(feed_.settings.MeasSerialBaud);
  if (baud == 0 || static_cast<int64_t>(baud) == current) return;
  // Let the receiver finish taking the message at the old rate before the host moves.
  context_.services.BusyWait(static_cast<int>(1 + 570u * 1000u / baud));
  // Open reloads the "Data Sources" settings, so the feed must be closed, then the new rate
  // written, then the feed reopened for the new serial source to pick it up.
  feed_.Close();
  context_.profile.WriteText("Data Sources", "MeasSerialBaud", std::to_string(baud));
  feed_.Open();
  // A frame half received at the old rate is garbage at the new one.
  context_.serialReceiver = FrameReceiver{};
}

void ReceiverCommands::SendMessageRate(const MessageRate& value) {
  Send(EncodeMessageRate(value));
}

void ReceiverCommands::SendSetAlmanac(const std::string& path) {
  if (!Ready()) return;
  AlmanacLoad load = LoadAlmanacFile(path);
  if (!load.error.empty()) {
    context_.services.MessageBox(load.error, kBoxOk | kBoxIconExclamation);
    return;
  }
  Send(load.message);
}

// Good lines are sent before any error box is shown.
void ReceiverCommands::SendSetEphemeris(const std::string& path) {
  if (!Ready()) return;
  EphemerisLoad load = LoadEphemerisFile(path);
  if (!load.messages.empty()) Send(load.messages);
  if (!load.error.empty()) context_.services.MessageBox(load.error, kBoxOk | kBoxIconExclamation);
}
