// The feed of simulator truth data. It runs pulled: the document asks it for the truth
// record that belongs to each measured record.
#pragma once

#include "feeds/feed.h"

class CTrueFeed : public CFeed {
 public:
  using CFeed::CFeed;

  int Open() override;
  const MessageRecord* MatchTrue(const MessageRecord& measured) override;

  // Set while the source's current record has been read but not yet used or dropped.
  bool pendingTruth = false;
};
