// Invents a plausible receiver stream once a second: tracker, navigation, text and raw
// track records, from a fixed generator so that every run shows the same data.
#pragma once

#include "feeds/data_source.h"
#include "platform/timer_service.h"

class CRandomSource : public CDataSource, public CTimerClient {
 public:
  CRandomSource(CFeed* owner, FeedContext& context);
  ~CRandomSource() override;

  void Start() override;
  int Stop() override;
  // One tick: hands all four records to the feed and returns null.
  MessageRecord* ReadRecord() override;
  void Restart() override;
  void OnTimer(int kind) override;

 private:
  int Draw();
  double Unit();  // (draw - 1) / 32767
  void Deliver();
  void SetText(const char* text);
  void MakeTracker();
  void MakeNavigation();
  void MakeDebugText();
  void MakeRawTrack();

  int timerId_ = 0;
};
