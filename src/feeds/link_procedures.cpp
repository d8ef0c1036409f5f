/*
 * Runs multi-step procedures on the measured feed's serial link: NMEA mode changes, serial breaks,
 * protocol and baud synchronisation, port changes and receiver initialisation. Each follows one
 * pattern: send on the port as it is, drain, and wait for the bytes to reach the receiver. Then it
 * stores the new line settings in the profile, closes and reopens the feed so the source opens
 * with them, and clears the feed's record. Waits are busy waits through the app services.
 */
#include "feeds/link_procedures.h"

#include <cstdio>
#include <cstring>

#include "document/message_log.h"
#include "feeds/measured_feed.h"
#include "feeds/receiver_commands.h"
#include "feeds/serial_source.h"
#include "platform/app_services.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "protocol/program_state.h"

const char kIllegalNmeaMode[] = "Illegal NMEA mode operation\n";
const char kVelkProtocolSentLog[] = "$PVLK100... sent to switch to Velk protocol at 38400\n";
const char kSerialBreakSentLog[] = "Rodozavu sent a Serial Break signal\n";

namespace {

const char kDataSources[] = "Data Sources";
const char kBaud[] = "MeasSerialBaud";
const char kDataBits[] = "MeasSerialDBits";
const char kParity[] = "MeasSerialParity";
const char kStopBits[] = "MeasSerialSBits";

// The receiver takes a set-serial-port message before it answers at the new rate.
constexpr int kSetPortSettleMs = 142;
constexpr int kNmeaModeSettleMs = 267;
constexpr int kDevelopmentNmeaDelayMs = 2000;
constexpr int kDevelopmentNmeaSettleMs = 500;
constexpr int kBreakSettleMs = 50;
constexpr int kRawOutputRestartMs = 2000;
constexpr int kFactoryResetSettleMs = 276;
// Bits on the line per attempt of the synchronisation passes.
constexpr int kNmeaAttemptBits = 300;
constexpr int kBinaryAttemptBits = 170;

SerialPortParameters Port8N1(int baud) {
  SerialPortParameters port;
  port.baud = static_cast<uint32_t>(baud);
  port.dataBits = 8;
  port.stopBits = 1;
  port.parity = 0;
  return port;
}

}  // namespace

// Milliseconds for `bits` on the line, rounded down plus 1: 300 bits take 251 ms at 1200 baud and
// 6 ms at 57600; a non-positive baud gives 1.
int LineTimeMs(int bits, int baud) {
  if (baud <= 0) return 1;
  return 1 + static_cast<int>(int64_t{bits} * 1000 / baud);
}

LinkProcedures::LinkProcedures(CMeasuredFeed& feed, FeedContext& context, const Clock& clock)
    : feed_(feed), context_(context), clock_(clock) {}

// Reloads the settings on each call; null unless the measured source is set to serial (1) and the
// current source is a serial source.
CSerialSource* LinkProcedures::Serial() {
  feed_.settings.LoadDataSources(context_.profile, context_.state.developerOptions != 0);
  if (feed_.settings.MeasSource != 1) return nullptr;
  return dynamic_cast<CSerialSource*>(feed_.source.get());
}

// These helpers do nothing when the source is not serial, so a procedure never sends on a replay.
void LinkProcedures::SendMessage(const Payload& payload) {
  if (auto* serial = dynamic_cast<CSerialSource*>(feed_.source.get()))
    serial->SendBinaryMessage(payload.data(), payload.size());
}

void LinkProcedures::SendSentence(const char* text) {
  if (auto* serial = dynamic_cast<CSerialSource*>(feed_.source.get()))
    serial->SendNmeaSentence(text, std::strlen(text));
}

void LinkProcedures::Drain() {
  if (auto* serial = dynamic_cast<CSerialSource*>(feed_.source.get())) serial->port.FlushAndDrain();
}

void LinkProcedures::Wait(int ms) {
  context_.services.BusyWait(ms);
}

void LinkProcedures::Store(const char* key, const std::string& value) {
  context_.profile.WriteText(kDataSources, key, value);
}

void LinkProcedures::Log(const char* text) {
  context_.log.WriteText(text);
}

void LinkProcedures::CloseFeed() {
  feed_.Close();
}

void LinkProcedures::OpenFeed() {
  feed_.Open();
}

void LinkProcedures::ResetRecord() {
  feed_.record = MessageRecord{};
}

void LinkProcedures::SendNmeaSentence(const std::string& text) {
  CSerialSource* serial = Serial();
  if (!serial) return;
  serial->SendNmeaSentence(text.data(), text.size());
  serial->port.FlushAndDrain();
}

void LinkProcedures::SetNmeaMode(int mode, const NmeaDialog& dialog) {
  if (!Serial()) return;
  if (mode < kNmeaOn || mode > kNmeaSendingBreak) {
    Log(kIllegalNmeaMode);
    return;
  }
  if (mode <= kNmeaEnable) {
    NmeaSelection selection = NmeaSelectionWithoutDialog();
    // Off needs no dialog; any other mode goes on only when the dialog exists and accepts, and the
    // dialog may edit the selection.
    if (mode != kNmeaOff && (!dialog || !dialog(selection))) return;
    // A receiver talking NMEA never answers the software version poll.
    context_.state.autoDetection = false;
    SendMessage(EncodeSetNmeaMode(static_cast<uint8_t>(mode), selection));
    char text[64];
    std::snprintf(text, sizeof text, "Sent MID_SetNMEAMode Message: %s\n", NmeaModeName(mode));
    Log(text);
    Drain();
    Wait(kNmeaModeSettleMs);
    // Only enabling changes the port's rate, so only it stores the baud and reopens.
    if (mode != kNmeaEnable) return;
    Store(kBaud, selection.baud);
    CloseFeed();
    OpenFeed();
    context_.services.UpdateTitle();
    if (selection.developmentData) {
      // The development sentence goes out at the new rate after the reopen, with a wait on either
      // side.
      Wait(kDevelopmentNmeaDelayMs);
      SendSentence(kEnableDevelopmentNmea);
      Wait(kDevelopmentNmeaSettleMs);
    }
    return;
  }
  if (mode == kNmeaDisable) {
    // The profile is set to 38400 8N1 before the switch, so the reopen listens at the rate the
    // sentence asks for.
    Store(kBaud, "38400");
    Store(kDataBits, "8");
    Store(kStopBits, "1");
    Store(kParity, "N");
    SendSentence(kSwitchToBinary38400);
    Drain();
    // The wait allows ten bits per character for the sentence plus 8 characters: a 30-character
    // sentence gives 380 bits, which is 317 ms at 1200 baud.
    const int length = static_cast<int>(std::strlen(kSwitchToBinary38400));
    // The whole sentence at the slowest rate the receiver may be talking.
    Wait(LineTimeMs(10 * (length + 8), 1200));
    CloseFeed();
    OpenFeed();
    Log(kVelkProtocolSentLog);
    return;
  }
  // kNmeaSendingBreak: a receiver answers a break by falling back to 9600 baud.
  if (auto* serial = dynamic_cast<CSerialSource*>(feed_.source.get())) serial->SendBreak();
  const std::string baud = context_.profile.GetText(kDataSources, kBaud, "19200");
  // When the stored rate is already 9600, the profile and port are left as they are; the break is
  // logged either way.
  if (baud != "9600") {
    Store(kBaud, "9600");
    Store(kDataBits, "8");
    Store(kParity, "N");
    Store(kStopBits, "1");
    context_.services.UpdateTitle();
    Wait(kBreakSettleMs);
    CloseFeed();
    OpenFeed();
    const std::string port = context_.profile.GetText(kDataSources, "MeasSerialPort", "COM1");
    context_.services.MessageBox("Note: " + port +
                                     " baud rate changed to 9600.\nIf not receiving data, try "
                                     "using menu item\nAction/Synchronize Protocol and Baud Rate.",
                                 kBoxOk | kBoxIconInformation);
  }
  Log(kSerialBreakSentLog);
}

void LinkProcedures::SynchronizeProtocol() {
  if (!Serial()) return;
  // Fixed before the first reopen, which puts the generation back to "detecting".
  const int generation = context_.state.RxSoftwareGeneration;
  // Both the sentence and the target rate depend on the generation read above.
  const char* sentence = SynchronizeSentence(generation);
  const std::string target = SynchronizeBaud(generation);
  const Payload setPort = EncodeSetSerialPort(Port8N1(LeadingInteger(target)));
  // First pass: at each listed rate, the sentence is sent and given time to go out.
  for (const char* rate : kSynchronizeBaudRates) {
    CloseFeed();
    Store(kBaud, rate);
    OpenFeed();
    ResetRecord();
    SendSentence(sentence);
    Drain();
    Wait(LineTimeMs(kNmeaAttemptBits, LeadingInteger(rate)));
  }
  // Second pass: at each rate, a binary set-port message asks for the target rate.
  for (const char* rate : kSynchronizeBaudRates) {
    CloseFeed();
    Store(kBaud, rate);
    OpenFeed();
    ResetRecord();
    SendMessage(setPort);
    Drain();
    Wait(LineTimeMs(kBinaryAttemptBits, LeadingInteger(rate)));
  }
  if (auto* serial = dynamic_cast<CSerialSource*>(feed_.source.get())) {
    // A break timer still running is fired at once, so its end-of-break work happens before the
    // final reopen.
    if (serial->breakTimerId) serial->OnTimer(kTimerBreakEnd);
  }
  Wait(kBreakSettleMs);
  CloseFeed();
  // The port ends at the target rate whatever rate the receiver answered at.
  Store(kBaud, target);
  OpenFeed();
  ResetRecord();
}

void LinkProcedures::SetMainSerialPort(const SerialPortDialog& dialog) {
  if (!Serial() || !dialog) return;
  SerialPortTexts texts;
  if (!dialog(texts)) return;
  // Sent before the new settings are stored and the feed reopened, so it goes out at the old rate.
  SendMessage(EncodeSetSerialPort(SerialPortFromTexts(texts)));
  Store(kBaud, texts.baud);
  Store(kDataBits, texts.dataBits);
  Store(kParity, texts.parity);
  Store(kStopBits, texts.stopBits);
  context_.services.UpdateTitle();
  Drain();
  Wait(kSetPortSettleMs);
  CloseFeed();
  OpenFeed();
  ResetRecord();
}

void LinkProcedures::InitializeReceiverLink() {
  if (!Serial()) return;
  const NavigationInitialization init = InitializationFromSettings(feed_.settings);
  const uint8_t flags = ResetConfiguration(init);
  const bool factory = (flags & kResetFactory) != 0;
  // A generation 2 receiver sends raw track and development data faster than
  // 38400 baud carries.
  if (!factory && context_.state.RxSoftwareGeneration == 2 &&
      (flags & (kResetRawTrack | kResetDevelopment)) != 0) {
    // The receiver is moved to 57600 and given 2000 ms before the initialisation message is sent
    // at that rate.
    SendMessage(EncodeSetSerialPort(Port8N1(57600)));
    Store(kBaud, "57600");
    context_.services.UpdateTitle();
    Drain();
    Wait(kSetPortSettleMs);
    CloseFeed();
    OpenFeed();
    ResetRecord();
    Wait(kRawOutputRestartMs);
  }
  // The message is stamped with the clock's current UTC time.
  SendMessage(EncodeNavigationInitialization(init, clock_.UtcTime()));
  Drain();
  if (!factory) return;
  // The factory reset brings the receiver up at 38400 baud.
  Wait(kFactoryResetSettleMs);
  CloseFeed();
  // Stored between close and open, so the reopen uses 38400.
  Store(kBaud, "38400");
  context_.services.UpdateTitle();
  OpenFeed();
}
