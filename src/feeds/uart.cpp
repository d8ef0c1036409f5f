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
  *alive_ = false;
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
  inputFailed_ = false;
  if (context_.state.autoDetection) context_.state.RxSoftwareGeneration = -1;
  return error;
}

std::string CUart::ReopenPort() {
  if (!wanted_) return kNotOpen;
  if (port_->IsOpen()) {
    port_->Purge();
    port_->Close();
  }
  inputFailed_ = false;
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

template <class More>
bool CUart::Drain(More more) {
  std::shared_ptr<bool> alive = alive_;
  int total = 0;
  while (!suspended && sink_ && total < kMaxDrainBytes) {
    const int wanted = more();
    if (wanted <= 0) break;
    // On the stack, not in a member: the sink may destroy this object.
    uint8_t buffer[kQueueBytes];
    const int n = port_->Read(buffer, static_cast<size_t>(std::min(wanted, kQueueBytes)));
    if (n < 0) {
      inputFailed_ = true;
      break;
    }
    if (n == 0) break;
    sink_->OnBytes(buffer, n);
    if (!*alive) return false;
    total += n;
  }
  return true;
}

void CUart::OnTimer(int kind) {
  if (kind != kTimerReadPoll || suspended) return;
  // -1 here means the port is gone (unplugged); the watchdog reopens it.
  Drain([this] { return port_->BytesWaitingIn(); });
}

int CUart::WatchedFd() const {
  if (suspended || !sink_ || inputFailed_) return -1;
  return port_->Fd();
}

std::vector<FdInterest> CUart::WatchedFds() const {
  const int fd = WatchedFd();
  if (fd < 0) return {};
  return {FdInterest{fd, true, false}};
}

unsigned CUart::WatchVersion() const {
  const int fd = WatchedFd();
  if (fd != watchedFd_) {
    watchedFd_ = fd;
    ++watchVersion_;
  }
  return watchVersion_;
}

void CUart::ServiceReadyFds(const std::vector<FdReady>& ready) {
  const int fd = WatchedFd();
  if (fd < 0) return;
  for (const FdReady& r : ready) {
    if (r.fd != fd || !(r.readable || r.failed)) continue;
    // Read until the port has nothing more: a hang-up shows as a failed read, which stops
    // the watch until the watchdog reopens the port.
    Drain([] { return kQueueBytes; });
    return;
  }
}
