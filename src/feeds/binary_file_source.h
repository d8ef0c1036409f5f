// Replays a raw capture of the serial byte stream, 1000 bytes per pacing tick; at full
// speed a tick goes on reading chunks for the replay's tick budget.
#pragma once

#include <cstdio>

#include "feeds/data_source.h"
#include "feeds/framed_source_sink.h"
#include "platform/timer_service.h"

class CBinaryFileSource : public CDataSource, public CTimerClient {
 public:
  static constexpr int kChunkBytes = 1000;

  CBinaryFileSource(CFeed* owner, FeedContext& context, std::string fileName);
  ~CBinaryFileSource() override;

  int Open(int mode, const std::string& name) override;
  void Start() override;
  int Stop() override;
  MessageRecord* ReadRecord() override;
  void OnTimer(int kind) override;

 private:
  FramedSourceSink sink_;
  // Stops the timer at the end of the file: the replay rests until the feed closes it.
  void Rest();

  std::FILE* file_ = nullptr;
  int timerId_ = 0;
  int periodMs_;
  bool* destroyed_ = nullptr;  // set while a tick runs: records may close the source
};
