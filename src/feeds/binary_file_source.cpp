#include "feeds/binary_file_source.h"

#include "feeds/feed.h"
#include "feeds/replay_speed.h"
#include "platform/app_services.h"

CBinaryFileSource::CBinaryFileSource(CFeed* owner, FeedContext& context, std::string fileName)
    : CDataSource(owner, context, std::move(fileName)),
      sink_(*this, context, nullptr),
      periodMs_(ReplayPeriodMs(context.profile, 1000)) {}

CBinaryFileSource::~CBinaryFileSource() { Stop(); }

int CBinaryFileSource::Open(int newMode, const std::string& newName) {
  CDataSource::Open(newMode, newName);
  file_ = OpenReplayFile("rb");
  return file_ ? 1 : 0;
}

void CBinaryFileSource::Start() {
  context_.timers.Cancel(timerId_);
  timerId_ = context_.timers.Register(kTimerPacing, this, periodMs_);
}

int CBinaryFileSource::Stop() {
  if (open) {
    context_.timers.Cancel(timerId_);
    timerId_ = 0;
    if (file_) std::fclose(file_);
    file_ = nullptr;
    open = 0;
  }
  return 1;
}

MessageRecord* CBinaryFileSource::ReadRecord() {
  if (!file_) return nullptr;
  uint8_t chunk[kChunkBytes];
  size_t n = std::fread(chunk, 1, sizeof chunk, file_);
  if (n == 0) return nullptr;
  owner->link.bytes += n;
  context_.fileReceiver.Receive(chunk, n, sink_);
  return &record;
}

void CBinaryFileSource::OnTimer(int /*kind*/) {
  if (!ReadRecord()) {
    // The file ended: the replay rests until the feed closes it.
    context_.timers.Cancel(timerId_);
    timerId_ = 0;
  }
}
