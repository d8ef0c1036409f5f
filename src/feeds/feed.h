// A feed owns at most one data source and keeps its own copy of the latest record.
#pragma once

#include <memory>

#include "feeds/data_source.h"
#include "feeds/feed_context.h"
#include "feeds/link_counters.h"
#include "protocol/message_record.h"

class CFeed {
 public:
  explicit CFeed(FeedContext& context) : context_(context) {}
  virtual ~CFeed();
  CFeed(const CFeed&) = delete;
  CFeed& operator=(const CFeed&) = delete;

  virtual int Open() { return 1; }
  // Stops the source; the feed keeps it until it is replaced or destroyed.
  virtual int Close();
  virtual void SetPaused(int flag) { paused = flag; }
  virtual const MessageRecord* MatchTrue(const MessageRecord& /*measured*/) { return nullptr; }
  // Copies the record; null means the source reached the end of its data.
  virtual int TakeRecord(const MessageRecord* record);
  virtual void RestartSource();

  MessageRecord record;
  std::unique_ptr<CDataSource> source;
  int paused = 0;
  LinkCounters link;

 protected:
  FeedContext& context_;
};
