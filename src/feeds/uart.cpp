#include "feeds/uart.h"

#include <algorithm>

#include "feeds/feed_context.h"
#include "platform/app_services.h"
#include "platform/posix_serial_port.h"
#include "protocol/command_encoders.h"
#include "protocol/program_state.h"

namespace {
const char kNotOpen[] = "Error.. The port is not open";
}  // namespace

CUart::CUart(FeedContext& context, std::unique_ptr<SerialPort> port)
    : context_(context), port_(port ? std::move(port) : std::make_unique<PosixSerialPort>()) {}

CUart::~CUart() {
  // The timer table must never call a destroyed client.
  context_.timers.Cancel(readTimerId);
  readTimerId = 0;
  ClosePort();
}

std::string CUart::OpenPort(CByteSink* sink, const std::string& name, const std::string& baudText) {
  sink_ = sink;
  portName = name;
  baud = LeadingInteger(baudText);
  std::string error = port_->Open(portName, baud);
  if (!error.empty()) {
    port_->Close();
    wanted_ = false;
    return error;
  }
  wanted_ = true;
  if (context_.state.autoDetection) context_.state.RxSoftwareGeneration = -1;
  return error;
}

std::string CUart::ReopenPort() {
  if (!wanted_) return kNotOpen;
  if (port_->IsOpen()) {
    port_->Purge();
    port_->Close();
  }
  // A failed open leaves the port closed; the watchdog comes back in 5 s.
  return port_->Open(portName, baud);
}

void CUart::ClosePort() {
  wanted_ = false;
  if (!port_->IsOpen()) return;
  port_->Purge();
  port_->Close();
}

bool CUart::IsOpen() const {
  return port_->IsOpen();
}

int CUart::Write(const uint8_t* bytes, size_t n) {
  if (direct) {
    const int written = port_->Write(bytes, n);
    return written >= 0 && static_cast<size_t>(written) == n ? 1 : 0;
  }
  if (pending.size() > kMaxPending) {
    // The receiver has refused input for too long: drop it all and stop holding.
    direct = 1;
    pending.clear();
    return 0;
  }
  pending.append(reinterpret_cast<const char*>(bytes), n);
  return 1;
}

void CUart::FlushAndDrain() {
  if (!direct) {
    if (!pending.empty())
      port_->Write(reinterpret_cast<const uint8_t*>(pending.data()), pending.size());
    pending.clear();
    direct = 1;
  }
  for (int waited = 0; waited < kDrainLimitMs; waited += kDrainStepMs) {
    if (port_->BytesWaitingOut() <= 0) break;
    context_.services.BusyWait(kDrainStepMs);
  }
  context_.services.BusyWait(kDrainSettleMs);
}

void CUart::SetOkToSend(int flag) {
  if (flag) {
    if (!pending.empty())
      port_->Write(reinterpret_cast<const uint8_t*>(pending.data()), pending.size());
    pending.clear();
  }
  // Any non-zero flag means the receiver takes input again.
  direct = flag ? 1 : 0;
}

void CUart::SetBreak() {
  port_->SetBreak(true);
}

void CUart::ClearBreak() {
  port_->SetBreak(false);
}

void CUart::OnTimer(int kind) {
  if (kind != kTimerReadPoll || suspended) return;
  // -1 here means the port is gone (unplugged); the watchdog reopens it.
  const int waiting = port_->BytesWaitingIn();
  if (waiting <= 0) return;
  // On the stack, not in a member: the sink may destroy this object.
  uint8_t buffer[kQueueBytes];
  const int n = port_->Read(buffer, static_cast<size_t>(std::min(waiting, kQueueBytes)));
  if (n <= 0 || !sink_) return;
  sink_->OnBytes(buffer, n);
}
