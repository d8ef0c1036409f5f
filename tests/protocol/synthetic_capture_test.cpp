/*
 * Runs a seeded synthetic capture through FrameReceiver into a sink that dispatches every binary
 * frame and text line. It then checks for no checksum errors, no logged text, the expected set of
 * message types, and a receiver left idle. A second test checks that the capture depends only on
 * its seed.
 */
#include "protocol/synthetic_capture.h"

#include <gtest/gtest.h>

#include <set>

#include "protocol/dispatch.h"
#include "protocol/frame_receiver.h"
#include "support/recording_hooks.h"

namespace {

class DispatchingSink : public FrameSink {
 public:
  void OnChunk() override {}
  void OnFrame(const uint8_t* payload, int n) override {
    // One record and state are reused across every message, so the type set collects each type
    // seen after dispatch.
    DispatchBinary(record, payload, n, nullptr, state, hooks);
    types.insert(record.type);
    ++frames;
  }
  void OnLine(const uint8_t* line, int n) override {
    DispatchText(record, line, n, state, hooks);
    ++lines;
  }
  void OnChecksumError() override { ++checksumErrors; }

  MessageRecord record;
  ProgramState state;
  RecordingHooks hooks;
  std::set<int> types;
  int frames = 0;
  int lines = 0;
  int checksumErrors = 0;
};

TEST(SyntheticCapture, DecodesCleanlyIntoTheMixedMessages) {
  const auto capture = MakeMixedCapture(200000, 7);
  EXPECT_LE(capture.size(), 200000u);
  // The capture never exceeds the requested size and falls short of it by fewer than 300 bytes.
  EXPECT_GT(capture.size(), 200000u - 300);
  FrameReceiver receiver;
  DispatchingSink sink;
  receiver.Receive(capture.data(), capture.size(), sink);
  EXPECT_EQ(sink.checksumErrors, 0);
  EXPECT_TRUE(sink.hooks.logText.empty());
  EXPECT_EQ(sink.types, (std::set<int>{2, 4, 5, 7, 10, 13, 255}));
  EXPECT_GT(sink.frames, 1000);
  EXPECT_GT(sink.lines, 50);
  // Idle means the capture ends on a message boundary.
  EXPECT_EQ(receiver.frameState(), FrameReceiver::FrameState::Idle);
}

TEST(SyntheticCapture, SeedDecidesTheContent) {
  EXPECT_EQ(MakeMixedCapture(5000, 1), MakeMixedCapture(5000, 1));
  EXPECT_NE(MakeMixedCapture(5000, 1), MakeMixedCapture(5000, 2));
  // Ten bytes are too few for any message, so the capture is empty.
  EXPECT_TRUE(MakeMixedCapture(10, 1).empty());
}

}  // namespace
