// Turns what a frame receiver recovers into records handed to the owning feed: the
// part of the receive path that the binary file replay and the serial link share.
#pragma once

#include "feeds/data_source.h"
#include "feeds/feed_context.h"
#include "protocol/frame_receiver.h"
#include "protocol/receive_hooks.h"

class FramedSourceSink : public FrameSink {
 public:
  // `port` receives OK-to-send flags; null for file replays.
  FramedSourceSink(CDataSource& source, FeedContext& context, OkToSendTarget* port)
      : source_(source), context_(context), port_(port) {}

  void OnChunk() override;
  void OnFrame(const uint8_t* payload, int n) override;
  void OnLine(const uint8_t* line, int n) override;
  void OnChecksumError() override;

 protected:
  // Runs after each delivered frame or line.
  virtual void AfterDelivery() {}

  CDataSource& source_;
  FeedContext& context_;

 private:
  OkToSendTarget* port_;
};
