/*
 * Replays a raw byte capture through the shared file frame receiver on a pacing timer. Open opens
 * the file, Start registers the timer, and each tick reads chunks that the receiver turns into
 * frames for the sink. At the end of the file the timer stops, and the file stays open until Stop.
 * A positive period reads one chunk per tick; a zero period keeps reading until the tick budget is
 * spent.
 */
#include "feeds/binary_file_source.h"

#include <cerrno>

#include "feeds/feed.h"
#include "feeds/replay_speed.h"
#include "platform/app_services.h"

CBinaryFileSource::CBinaryFileSource(CFeed* owner, FeedContext& context, std::string fileName)
    : CDataSource(owner, context, std::move(fileName)),
      sink_(*this, context, nullptr),
      periodMs_(ReplayPeriodMs(context.profile, 1000)) {}

CBinaryFileSource::~CBinaryFileSource() {
  // A tick in progress holds a pointer to its local flag; setting it tells that tick to stop
  // touching this object.
  if (destroyed_) *destroyed_ = true;
  Stop();
}

int CBinaryFileSource::Open(int newMode, const std::string& newName) {
  CDataSource::Open(newMode, newName);
  file_ = OpenReplayFile("rb");
  return file_ ? 1 : 0;
}

void CBinaryFileSource::Start() {
  // Cancelling first keeps a second Start from leaving two timers running.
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
  // A zero count without an error is the end of the capture: the file stays open and the caller
  // rests.
  if (n == 0) {
    // A read that fails (a folder, a failing disk) is not the end of the capture.
    if (std::ferror(file_)) {
      const int error = errno;
      std::fclose(file_);
      file_ = nullptr;
      ReplayReadFailed(error);
    }
    return nullptr;
  }
  owner->link.bytes += n;
  context_.fileReceiver.Receive(chunk, n, sink_);
  // This is returned whenever bytes were read, even if they completed no frame, so callers take
  // non-null as more to read.
  return &record;
}

void CBinaryFileSource::Rest() {
  context_.timers.Cancel(timerId_);
  timerId_ = 0;
}

void CBinaryFileSource::OnTimer(int /*kind*/) {
  if (periodMs_ > 0) {
    if (!ReadRecord()) Rest();
    return;
  }
  bool destroyed = false;
  destroyed_ = &destroyed;
  ReplayTickBudget budget(context_);
  bool more = true;
  do {
    more = ReadRecord() != nullptr;
    // Delivering a frame can destroy this source; the flag is then the only thing still safe to
    // read.
    if (destroyed) return;
  } while (more && file_ && !budget.Spent());
  destroyed_ = nullptr;
  if (!more) Rest();
}
