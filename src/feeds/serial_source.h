// The live receiver on a serial port: the read poll feeds the frame receiver, the
// watchdog reopens a silent port, and commands go out through the port.
#pragma once

#include <memory>
#include <string>

#include "feeds/data_source.h"
#include "feeds/framed_source_sink.h"
#include "feeds/uart.h"

class FrameReceiver;

class CSerialSource : public CDataSource, public CByteSink, public CTimerClient {
 public:
  // `receiver` is the program-wide frame receiver this source feeds; `port` defaults
  // to a POSIX serial port.
  CSerialSource(CFeed* owner, FeedContext& context, std::string portName, std::string baudText,
                FrameReceiver& receiver, std::unique_ptr<SerialPort> port = nullptr);
  ~CSerialSource() override;

  int Open(int mode, const std::string& name) override;
  int Stop() override;
  virtual int SendBinaryMessage(const uint8_t* payload, size_t n);
  virtual int SendNmeaSentence(const char* text, size_t n);
  void SendBreak();
  void OnBytes(const uint8_t* bytes, int count) override;
  void OnTimer(int kind) override;

  CUart port;
  std::string baudText;
  int watchdogTimerId = 0;
  int breakTimerId = 0;
  int dataSeen = 0;

 private:
  class Sink;
  std::unique_ptr<Sink> sink_;
  FrameReceiver& receiver_;
};
