// The live receiver on a serial port: the read poll feeds the frame receiver, the
// watchdog reopens a silent port, and commands go out through the port.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "feeds/data_source.h"
#include "feeds/framed_source_sink.h"
#include "feeds/uart.h"

class FrameReceiver;

class CSerialSource : public CDataSource, public CByteSink, public CTimerClient {
 public:
  static constexpr int kWatchdogMs = 5000;
  static constexpr int kReadPollMs = 50;
  static constexpr int kBreakMs = 50;

  // `receiver` is the program-wide frame receiver this source feeds; `port` defaults
  // to a POSIX serial port.
  CSerialSource(CFeed* owner, FeedContext& context, std::string portName, std::string baudText,
                FrameReceiver& receiver, std::unique_ptr<SerialPort> port = nullptr);
  ~CSerialSource() override;

  // Opens the port (the error text goes to a message box and 0 is returned), then
  // starts the watchdog and the read poll.
  int Open(int mode, const std::string& name) override;
  int Stop() override;
  // One write of the n + 8 frame bytes; nothing is sent when n exceeds 1023.
  virtual int SendBinaryMessage(const uint8_t* payload, size_t n);
  // CR LF "$" text "*hh" CR LF in three writes; nothing when n exceeds 1023.
  virtual int SendNmeaSentence(const char* text, size_t n);
  // Holds the line in break for one 50 ms tick.
  void SendBreak();
  void OnBytes(const uint8_t* bytes, int count) override;
  void OnTimer(int kind) override;

  CUart port;
  std::string baudText;
  // Sees every chunk read, unchanged, before it is framed (capture recording).
  std::function<void(const uint8_t*, int)> onRawBytes;
  int watchdogTimerId = 0;
  int breakTimerId = 0;
  int dataSeen = 0;

 private:
  class Sink;
  // Shared so that a chunk being scanned keeps the sink alive when a callback
  // destroys this source; the sink then delivers nothing more.
  std::shared_ptr<Sink> sink_;
  FrameReceiver& receiver_;
};
