/*
 * Replays a CSV file into the one reused member `record`, handing each record to the owning feed
 * and arming a pacing timer for the next. In self-paced mode, Start hands over the first record,
 * and each OnTimer tick calls Deliver, which hands over the held record and reads the next. In
 * pulled mode, Start does nothing and the feed calls ReadRecord itself. Pacing takes its base from
 * the last week and time of week kept in the shared program state.
 */
#include "feeds/text_file_source.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "feeds/feed.h"
#include "feeds/replay_speed.h"
#include "platform/app_services.h"
#include "platform/profile.h"
#include "protocol/program_state.h"

namespace {
int32_t DecimalSetting(const Profile& profile, const char* key) {
  std::string text = profile.GetText("Data Sources", key, "");
  return LenientNumber(text.data(), text.size(), 10);
}
}  // namespace

CTextFileSource::CTextFileSource(CFeed* owner, FeedContext& context, std::string fileName)
    : CDataSource(owner, context, std::move(fileName)),
      fixedDelayMs_(context.profile.GetInt("Random Data", "Timer Delay", 1000)),
      useFixedDelay_(context.profile.GetInt("File Data", "External Timer", 0)),
      replaySpeed_(LoadReplaySpeed(context.profile)) {
  // This base week and time of week is what ParseCsvLine receives for every line; the casts keep
  // only the low 16 and 32 bits.
  base_.week = static_cast<uint16_t>(DecimalSetting(context.profile, "TrueWeekNo"));
  base_.tow = static_cast<uint32_t>(DecimalSetting(context.profile, "TrueTOW"));
}

CTextFileSource::~CTextFileSource() {
  // A Deliver still on the stack sees its local flag set and returns without touching members of
  // the destroyed object.
  if (destroyed_) *destroyed_ = true;
  Stop();
}

int CTextFileSource::Open(int newMode, const std::string& newName) {
  CDataSource::Open(newMode, newName);
  file_ = OpenReplayFile("r");
  return file_ ? 1 : 0;
}

void CTextFileSource::Start() {
  // A pulled source stays idle here: its records are read only when the feed asks through
  // ReadRecord.
  if (mode != kModeSelfPaced) return;
  if (ReadRecord()) {
    // The first record only: the feed is still being opened.
    Deliver(false);
  } else {
    context_.services.ShowOneShotMessage("Error: Could not read from file.", kBoxIconExclamation);
    Stop();
  }
}

// The `open` check makes a second Stop a no-op. The pacing timer is cancelled before the file
// closes, so no tick reads a closed file.
int CTextFileSource::Stop() {
  if (open) {
    context_.timers.Cancel(timerId_);
    timerId_ = 0;
    if (file_) std::fclose(file_);
    file_ = nullptr;
    open = 0;
  }
  return 1;
}

bool CTextFileSource::ReadLine(char* buffer, size_t& length) {
  length = 0;
  // A pulled truth file may still be growing: the simulator adds a line a second.
  const bool growing = mode == kModePulled;
  const long start = growing ? std::ftell(file_) : -1;
  int c = 0;
  bool ended = false;
  // A line longer than kMaxLine comes back in pieces, the rest being read by the next call as if
  // it were a new line.
  while (length < kMaxLine && (c = std::getc(file_)) != EOF) {
    buffer[length++] = static_cast<char>(c);
    if (c == '\n') {
      ++newlines_;
      ended = true;
      break;
    }
  }
  // An error counts only when nothing was read. The file is closed, so later ReadRecord calls
  // return null.
  if (length == 0 && std::ferror(file_)) {
    const int error = errno;
    std::fclose(file_);
    file_ = nullptr;
    ReplayReadFailed(error);
    return false;
  }
  if (growing && std::feof(file_)) {
    // Read again later from where the unfinished line starts, once it is whole.
    std::clearerr(file_);
    // For example, a pulled file ending in "123,45" with no newline reads 6 bytes and hits end of
    // file. The position goes back to the start of that text, and false is returned. clearerr lets
    // a later getc see the bytes added since.
    if (!ended && length < kMaxLine && start >= 0) {
      std::fseek(file_, start, SEEK_SET);
      length = 0;
    }
  }
  return length > 0;
}

MessageRecord* CTextFileSource::ReadRecord() {
  if (!file_) return nullptr;
  char line[kMaxLine];
  size_t length = 0;
  int lineNumber = 0;
  for (;;) {
    lineNumber = newlines_ + 1;
    if (!file_ || !ReadLine(line, length)) return nullptr;
    context_.services.NotifyDocuments(kDataActivity, nullptr);
    // Every line read, comment or not, notifies the documents of activity; lines starting with ';'
    // are skipped.
    if (line[0] != ';') break;
  }
  CsvLineResult result =
      ParseCsvLine(line, length, base_, record, context_.state, context_.hooks);
  // The pointer is to the member, so it stays valid only until the next read overwrites it.
  if (result == CsvLineResult::kRecord) return &record;
  context_.services.ShowOneShotMessage(
      std::string(CsvLineErrorText(result)) + "\n" + name + ", line " + std::to_string(lineNumber),
      kBoxIconExclamation);
  return nullptr;
}

int CTextFileSource::PacingDelayMs(const MessageRecord& next) {
  if (useFixedDelay_) return ScaleReplayDelay(replaySpeed_, fixedDelayMs_);
  // A message line carries no time of its own: it follows the last timed record at once.
  if (!next.HasTime()) return 0;
  ProgramState& state = context_.state;
  // Zero means no timed record has been delivered yet, so the first timed record gets no delay.
  if (state.lastWeek == 0) state.lastWeek = next.Week();
  if (state.lastTow == 0) state.lastTow = next.Tow();
  // Time of week is in hundredths. For example, a last time of week of 50000 and a next of 50100
  // in the same week give 100, that is 1000 ms before ScaleReplayDelay applies the speed. A week
  // change adds a whole week's worth.
  long long hundredths = (static_cast<long long>(next.Week()) - state.lastWeek) * kWeekTowHundredths +
                         static_cast<long long>(next.Tow()) - state.lastTow;
  // Records out of time order are delivered at once rather than never.
  return ScaleReplayDelay(replaySpeed_, hundredths * 10);
}

void CTextFileSource::OnTimer(int /*kind*/) {
  Deliver(true);
}

void CTextFileSource::Deliver(bool forTheTick) {
  context_.timers.Cancel(timerId_);
  timerId_ = 0;
  bool destroyed = false;
  // The flag is valid only for this call, so every exit clears destroyed_ before it is left
  // behind.
  destroyed_ = &destroyed;
  ReplayTickBudget budget(context_);
  int delayMs = 0;
  do {
    owner->TakeRecord(&record);
    if (destroyed) return;
    if (record.HasTime()) {
      // The time is taken from the record just handed over, before `record` is overwritten by the
      // next read.
      context_.state.lastWeek = record.Week();
      context_.state.lastTow = record.Tow();
    }
    MessageRecord* next = ReadRecord();
    if (destroyed) return;
    if (!next) {
      destroyed_ = nullptr;
      Stop();
      owner->TakeRecord(nullptr);  // may destroy this source
      return;
    }
    // `record` now holds the next record, and the state holds the one before it, so this is the
    // gap between them.
    delayMs = PacingDelayMs(record);
  } while (forTheTick && replaySpeed_ == kReplayAsFastAsPossible && delayMs == 0 &&
           !budget.Spent());
  destroyed_ = nullptr;
  // The next record waits in `record` until this timer fires.
  timerId_ = context_.timers.Register(kTimerPacing, this, delayMs);
}
