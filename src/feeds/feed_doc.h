// The one document: owns both feeds, opens and closes the data source, and turns the
// feeds' notifications into updates of every view (the truth record first).
#pragma once

#include <memory>

#include "feeds/feed_context.h"
#include "feeds/measured_feed.h"
#include "feeds/true_feed.h"

struct MessageRecord;

enum UpdateHint {
  kHintNewRecord = 1,  // with the record
  kHintSettingsChanged = 3,
  kHintSourceOpening = 4,     // views clear their displays
  kHintReceiverStarting = 5,  // the receiver was told to initialise (warm, cold or hot)
};

// What the document needs of its views; the Qt program walks its view frames.
class ViewUpdater {
 public:
  virtual ~ViewUpdater() = default;
  virtual void UpdateAllViews(int hint, const MessageRecord* record) = 0;
};

class CFeedDoc {
 public:
  CFeedDoc(FeedContext& context, ViewUpdater& views);
  ~CFeedDoc();
  CFeedDoc(const CFeedDoc&) = delete;
  CFeedDoc& operator=(const CFeedDoc&) = delete;

  int OpenDataSource();
  void CloseDataSource();
  void PauseDisplay(bool on);
  // Tells the views that the receiver was told to start again.
  void ReceiverStarting() { views_.UpdateAllViews(kHintReceiverStarting, nullptr); }
  // The broadcast of the feeds and the preferences dialog (1027, 1029, 1030, 1034).
  void OnNotify(int code, const MessageRecord* record);
  // Closes the data source; the main frame is told (1028) by the caller once the
  // document is gone.
  void OnCloseDocument();

  CMeasuredFeed& measuredFeed() { return *measured_; }
  CTrueFeed& trueFeed() { return *true_; }

  int Running = 0;
  int UseTrueData = 0;

 private:
  FeedContext& context_;
  ViewUpdater& views_;
  std::unique_ptr<CTrueFeed> true_;
  std::unique_ptr<CMeasuredFeed> measured_;
};
