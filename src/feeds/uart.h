// The port object of the serial link: polls the port every 50 ms for what arrived and
// holds output back while the receiver says it cannot take it.
#pragma once

#include <memory>
#include <string>

#include "feeds/data_source.h"
#include "platform/serial_port.h"
#include "platform/timer_service.h"
#include "protocol/receive_hooks.h"

struct FeedContext;

class CUart : public CTimerClient, public OkToSendTarget {
 public:
  static constexpr int kQueueBytes = 4096;
  static constexpr size_t kMaxPending = 4000;

  // `port` is the platform port to drive (a PosixSerialPort in the program).
  CUart(FeedContext& context, std::unique_ptr<SerialPort> port);
  ~CUart() override;

  // Returns "" or the error text to show.
  std::string OpenPort(CByteSink* sink, const std::string& portName, const std::string& baudText);
  std::string ReopenPort();
  void ClosePort();
  bool IsOpen() const;
  // 1 when written (or held), 0 when the write failed or held output was discarded.
  int Write(const uint8_t* bytes, size_t n);
  void FlushAndDrain();
  void SetOkToSend(int flag) override;
  void SetBreak();
  void ClearBreak();
  void OnTimer(int kind) override;

  int readTimerId = 0;
  int suspended = 0;
  int direct = 1;
  std::string pending;
  std::string portName;
  int baud = 0;

 private:
  FeedContext& context_;
  std::unique_ptr<SerialPort> port_;
  CByteSink* sink_ = nullptr;
};
