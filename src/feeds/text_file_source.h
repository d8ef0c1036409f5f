// Replays a CSV file one record per pacing tick, at the spacing of the recorded times
// (or at a fixed delay); at full speed a tick goes on delivering for the replay's tick
// budget. Also the pulled reader of the simulator's truth file.
#pragma once

#include <cstdio>

#include "feeds/csv_record_parser.h"
#include "feeds/data_source.h"
#include "platform/timer_service.h"

class CTextFileSource : public CDataSource, public CTimerClient {
 public:
  static constexpr size_t kMaxLine = 2047;

  CTextFileSource(CFeed* owner, FeedContext& context, std::string fileName);
  ~CTextFileSource() override;

  int Open(int mode, const std::string& name) override;
  void Start() override;
  int Stop() override;
  MessageRecord* ReadRecord() override;
  void OnTimer(int kind) override;

  // The delay before `next` is delivered, given the time of the record before it.
  int PacingDelayMs(const MessageRecord& next);

 private:
  // One line of at most kMaxLine bytes with its line end; false at end of file.
  bool ReadLine(char* buffer, size_t& length);
  // Hands over the record read last and reads the next; at full speed and
  // `forTheTick`, goes on for the tick budget while records are due at once.
  void Deliver(bool forTheTick);

  std::FILE* file_ = nullptr;
  int newlines_ = 0;  // line ends read so far, for the line number in errors
  int timerId_ = 0;
  int fixedDelayMs_;
  int useFixedDelay_;
  CsvBaseTime base_;
  int replaySpeed_;
  bool* destroyed_ = nullptr;  // set while a tick runs: records may close the source
};
