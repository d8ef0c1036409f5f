// The port object of the serial link: reads what arrived as soon as the port's descriptor
// is readable (and, as a fallback, on the 50 ms poll), and holds output back while the
// receiver says it cannot take it.
#pragma once

#include <memory>
#include <string>

#include "feeds/data_source.h"
#include "platform/fd_watch.h"
#include "platform/serial_port.h"
#include "platform/timer_service.h"
#include "protocol/receive_hooks.h"

struct FeedContext;

class CUart : public CTimerClient, public OkToSendTarget, public FdWatched {
 public:
  static constexpr int kQueueBytes = 4096;
  // What one wake-up reads at most before it lets other events in; the descriptor is
  // still readable then, so the next wake-up comes at once.
  static constexpr int kMaxDrainBytes = 64 * 1024;
  static constexpr size_t kMaxPending = 4000;
  // An unplugged adapter can leave bytes in the output queue for ever.
  static constexpr int kDrainLimitMs = 3000;
  static constexpr int kDrainStepMs = 10;
  static constexpr int kDrainSettleMs = 20;

  // `port` is the platform port to drive; null gives a PosixSerialPort.
  CUart(FeedContext& context, std::unique_ptr<SerialPort> port);
  ~CUart() override;
  CUart(const CUart&) = delete;
  CUart& operator=(const CUart&) = delete;

  // Returns "" or the error text to show. The baud text is read as a decimal number
  // up to its first non-digit ("abc" gives 0, which no port accepts).
  std::string OpenPort(CByteSink* sink, const std::string& portName, const std::string& baudText);
  // Closes and opens the port again by the stored name at the stored rate. Keeps trying
  // after a failed open (an unplugged adapter) until ClosePort; returns a non-empty text
  // when the port was never opened or was closed on purpose.
  std::string ReopenPort();
  void ClosePort();
  bool IsOpen() const;
  // 1 when written (or held), 0 when the write failed or held output was discarded.
  int Write(const uint8_t* bytes, size_t n);
  // Writes held output, waits (bounded) until the output queue is empty, then 20 ms.
  void FlushAndDrain();
  void SetOkToSend(int flag) override;
  void SetBreak();
  void ClearBreak();
  void OnTimer(int kind) override;

  // Watched for input while the port is open, not suspended (the firmware engine reads
  // it itself) and has not failed since it was last opened.
  std::vector<FdInterest> WatchedFds() const override;
  unsigned WatchVersion() const override;
  void ServiceReadyFds(const std::vector<FdReady>& ready) override;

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
  // Set by a successful OpenPort, cleared by ClosePort: the watchdog may reopen.
  bool wanted_ = false;
  // The port hung up or failed while watched: a readable-but-dead descriptor would wake
  // the loop for ever, so it is left alone until it is opened again.
  bool inputFailed_ = false;
  // The descriptor last reported by WatchedFds, to tell the loop when it changes.
  mutable int watchedFd_ = -1;
  mutable unsigned watchVersion_ = 0;
  // Cleared by the destructor: a sink may destroy this object while it reads.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  int WatchedFd() const;
  // Hands what was read to the sink until `more` says nothing is left or the drain limit
  // is reached. Returns false when this object was destroyed meanwhile.
  template <class More>
  bool Drain(More more);
};
