// The commands that change the receiver's protocol or baud rate and then bring the
// host port into step: NMEA on and off, the serial break, protocol and baud-rate
// synchronisation, the main serial port, and the baud changes around a receiver
// initialisation. They run to the end on the caller's thread, blocking in the waits
// the receiver needs, and do nothing unless the measured feed reads a serial port.
#pragma once

#include <functional>
#include <string>

#include "protocol/command_encoders.h"
#include "protocol/nmea_sentences.h"

class CMeasuredFeed;
class CSerialSource;
class Clock;
struct FeedContext;

extern const char kIllegalNmeaMode[];      // "Illegal NMEA mode operation\n"
extern const char kVelkProtocolSentLog[];  // "$PVLK100... sent to switch ..."
extern const char kSerialBreakSentLog[];   // "Rodozavu sent a Serial Break signal\n"

// 1 ms more than `bits` take on the line at `baud`, in whole milliseconds.
int LineTimeMs(int bits, int baud);

class LinkProcedures {
 public:
  // The "Select NMEA Messages" dialog: fills the selection, false when cancelled.
  using NmeaDialog = std::function<bool(NmeaSelection&)>;
  // The serial port dialog: fills the four texts, false unless confirmed with OK.
  using SerialPortDialog = std::function<bool(SerialPortTexts&)>;

  LinkProcedures(CMeasuredFeed& feed, FeedContext& context, const Clock& clock);

  // One sentence at the current port settings, then a drain.
  void SendNmeaSentence(const std::string& text);
  // 0 On, 1 Off, 2 Enable (switch to NMEA), 3 Disable (back to binary), 4 break.
  // Modes 0 and 2 take their values from `dialog`; without one they do nothing.
  void SetNmeaMode(int mode, const NmeaDialog& dialog = {});
  // Tries every rate with the NMEA switch sentence and then with the binary
  // set-serial-port message, and ends at the rate both speak.
  void SynchronizeProtocol();
  void SetMainSerialPort(const SerialPortDialog& dialog);
  // Sends the navigation initialisation built from the "ReceiverInit" settings, with
  // the rate changes that raw track or development output and a factory reset need.
  void InitializeReceiverLink();

 private:
  // Settings re-read; the serial source when the measured feed has one.
  CSerialSource* Serial();
  void SendMessage(const Payload& payload);
  void SendSentence(const char* text);
  void Drain();
  void Wait(int ms);
  void Store(const char* key, const std::string& value);
  void Log(const char* text);
  void CloseFeed();
  void OpenFeed();
  void ResetRecord();

  CMeasuredFeed& feed_;
  FeedContext& context_;
  const Clock& clock_;
};
