#include "feeds/serial_source.h"

#include "feeds/measured_feed.h"
#include "platform/app_services.h"
#include "protocol/frame_receiver.h"
#include "protocol/nmea_sentences.h"
#include "protocol/outgoing_frame.h"
#include "protocol/program_state.h"

// The frame sink of a serial source: the shared receive path plus the data-seen flag
// for the watchdog and the first-message action.
class CSerialSource::Sink : public FramedSourceSink {
 public:
  Sink(CSerialSource& source, FeedContext& context)
      : FramedSourceSink(source, context, &source.port), serial_(source) {}

  // The source is gone (destroyed from inside a callback) or stopped.
  bool Active() const { return !detached && serial_.open; }

  void OnChunk() override {
    if (!Active()) return;
    serial_.dataSeen = 1;
    FramedSourceSink::OnChunk();
  }
  void OnFrame(const uint8_t* payload, int n) override {
    if (Active()) FramedSourceSink::OnFrame(payload, n);
  }
  void OnLine(const uint8_t* line, int n) override {
    if (Active()) FramedSourceSink::OnLine(line, n);
  }

  bool detached = false;

 protected:
  void AfterDelivery() override {
    // Taking the record may have closed the feed and destroyed the source.
    if (detached) return;
    ProgramState& state = context_.state;
    if (state.RxSoftwareGeneration != -1) return;
    state.RxSoftwareGeneration = 0;
    // A serial source of the true feed polls nothing.
    if (auto* measured = dynamic_cast<CMeasuredFeed*>(serial_.owner))
      measured->PollSoftwareVersion();
  }

 private:
  CSerialSource& serial_;
};

CSerialSource::CSerialSource(CFeed* owner, FeedContext& context, std::string portName,
                             std::string baudText, FrameReceiver& receiver,
                             std::unique_ptr<SerialPort> serialPort)
    : CDataSource(owner, context, std::move(portName)),
      port(context, std::move(serialPort)),
      baudText(std::move(baudText)),
      sink_(std::make_shared<Sink>(*this, context)),
      receiver_(receiver) {}

CSerialSource::~CSerialSource() {
  Stop();
  sink_->detached = true;
}

int CSerialSource::Open(int newMode, const std::string& newName) {
  CDataSource::Open(newMode, newName);
  const std::string error = port.OpenPort(this, name, baudText);
  if (!error.empty()) {
    context_.services.MessageBox(error, kBoxOk);
    return 0;
  }
  TimerService& timers = context_.timers;
  timers.Cancel(watchdogTimerId);
  watchdogTimerId = timers.Register(kTimerWatchdog, this, kWatchdogMs);
  port.suspended = 0;
  timers.Cancel(port.readTimerId);
  port.readTimerId = timers.Register(kTimerReadPoll, &port, kReadPollMs);
  dataSeen = 0;
  open = 1;
  return 1;
}

int CSerialSource::Stop() {
  TimerService& timers = context_.timers;
  if (breakTimerId) {
    port.ClearBreak();
    timers.Cancel(breakTimerId);
    breakTimerId = 0;
  }
  timers.Cancel(watchdogTimerId);
  watchdogTimerId = 0;
  port.suspended = 1;
  timers.Cancel(port.readTimerId);
  port.readTimerId = 0;
  port.ClosePort();
  record.ClearCurrent();
  open = 0;
  return 1;
}

int CSerialSource::SendBinaryMessage(const uint8_t* payload, size_t n) {
  if (n > kMaxOutgoingPayload) return 0;
  uint8_t frame[kMaxOutgoingPayload + kFrameOverhead];
  const int length = BuildFrame(payload, n, frame, sizeof frame);
  if (length <= 0) return 0;
  return port.Write(frame, static_cast<size_t>(length));
}

int CSerialSource::SendNmeaSentence(const char* text, size_t n) {
  const std::string sentence = BuildNmeaSentence(text, n);
  if (sentence.empty()) return 0;
  // CR LF "$", the text, then "*hh" CR LF: three writes, as the receiver has always
  // been sent them.
  const auto* bytes = reinterpret_cast<const uint8_t*>(sentence.data());
  const size_t head = 3;
  const size_t tail = 5;
  int ok = port.Write(bytes, head);
  ok &= port.Write(bytes + head, sentence.size() - head - tail);
  ok &= port.Write(bytes + sentence.size() - tail, tail);
  return ok;
}

void CSerialSource::SendBreak() {
  port.SetBreak();
  context_.timers.Cancel(breakTimerId);
  breakTimerId = context_.timers.Register(kTimerBreakEnd, this, kBreakMs);
}

void CSerialSource::OnBytes(const uint8_t* bytes, int count) {
  if (!bytes || count <= 0) return;
  owner->link.bytes += static_cast<uint64_t>(count);
  if (onRawBytes) onRawBytes(bytes, count);
  // Kept alive by this copy while the chunk is scanned, whatever the callbacks do.
  std::shared_ptr<Sink> sink = sink_;
  receiver_.Receive(bytes, static_cast<size_t>(count), *sink);
}

void CSerialSource::OnTimer(int kind) {
  if (kind == kTimerBreakEnd) {
    port.ClearBreak();
    context_.timers.Cancel(breakTimerId);
    breakTimerId = 0;
    return;
  }
  if (kind != kTimerWatchdog) return;
  if (!dataSeen) {
    // Silent for a whole period: start afresh on a freshly opened port.
    if (port.IsOpen()) record = MessageRecord{};
    const bool back = port.ReopenPort().empty();
    LinkCounters& link = owner->link;
    if (back && link.deviceGone) ++link.returns;
    link.deviceGone = !back;
    return;
  }
  ProgramState& state = context_.state;
  if (!state.targetSelectionShowing && state.RxSoftwareGeneration < 1 && state.autoDetection) {
    std::shared_ptr<Sink> sink = sink_;
    state.targetSelectionShowing = true;
    context_.services.SelectTargetSoftware();
    state.targetSelectionShowing = false;
    // The dialog is modal: the source may have been closed while it was up.
    if (sink->detached) return;
  }
  dataSeen = 0;
}
