/*
 * Tests FlashTransfer::AwaitReply against receiver bytes fed through a pseudo-terminal into a
 * WatchedPort, while FakeTimeWaiter advances fake time. Each case queues its bytes, checks the
 * verdict, the messages Snapshot hands over and, for timeouts, how much fake time passed, then
 * purges the port so the next case starts empty. Further tests show that only the bytes up to the
 * verdict line are consumed and that a closed pseudo-terminal becomes a receive failure.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "upload/flash_transfer.h"
#include "upload_test_rig.h"

namespace {

using Reply = FlashTransfer::Reply;

// The receiver's bytes are written before the wait starts; the waiter lets fake time run
// once they are all in.
class AwaitReplyTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pty.Open(), "");
    ASSERT_EQ(port.Open(pty.PortPath(), FlashTransfer::kUploadBaud), "");
    waiter.realLimitMs = 20;
  }

  void Send(const std::string& bytes) {
    ASSERT_TRUE(pty.Write(bytes));
    // Polls for up to two real seconds until the port counts every byte as waiting, so AwaitReply
    // never starts on a partial reply; the assertion below fails the test if they never all
    // arrive.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (port.BytesWaitingIn() < static_cast<int>(bytes.size()) &&
           std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(port.BytesWaitingIn(), static_cast<int>(bytes.size()));
  }

  PseudoTerminal pty;
  FakeClock clock;
  WatchedPort port;
  FakeTimeWaiter waiter{clock, port, nullptr};
  FlashTransfer transfer{port, clock, &waiter};
};

struct ReplyCase {
  std::string bytes;
  Reply verdict;
};

TEST_F(AwaitReplyTest, ReadsTheVerdictFromTheThreeCharactersBeforeTheLineFeed) {
  const std::string bad = "Error.. Bad S-record transfer.. Try Upload again.";
  // Characters before the LF in the last three cases: 297 + 3 = 300 fit and the verdict is read;
  // 298 + 3 = 301 overflow and it is lost; with 300 x's the overflow falls on the S, so the
  // restarted line holds just S5 CR.
  const ReplyCase cases[] = {
      {"S5\r\n", Reply::kAcknowledged},
      {"SA\r\n", Reply::kAcknowledged},
      {"SE\r\n", Reply::kRejected},
      {"ok S5\r\n", Reply::kAcknowledged},  // only the end of the line counts
      {"$GPGSV,x\r\n\r\nS5\r\n", Reply::kAcknowledged},
      {"SE\r\nS5\r\n", Reply::kRejected},  // the first verdict wins
      {"S5\n", Reply::kTimedOut},          // no CR before the LF
      {"S5\r\r\n", Reply::kTimedOut},
      {"S5\r", Reply::kTimedOut},  // no LF yet
      {"S6\r\n", Reply::kTimedOut},
      {"s5\r\n", Reply::kTimedOut},
      {"Se\r\n", Reply::kTimedOut},
      // 300 characters are kept: one more and the line starts over.
      {std::string(297, 'x') + "S5\r\n", Reply::kAcknowledged},
      {std::string(298, 'x') + "S5\r\n", Reply::kTimedOut},
      {std::string(300, 'x') + "S5\r\n", Reply::kAcknowledged},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 20));
    Send(c.bytes);
    const uint64_t start = clock.nowMs;
    // The argument 2 bounds the wait, so a timeout must take more than 2000 and at most 3000 fake
    // milliseconds.
    EXPECT_EQ(transfer.AwaitReply(2), c.verdict);
    const std::vector<std::string> messages = transfer.Snapshot().messages;
    EXPECT_EQ(messages, c.verdict == Reply::kRejected ? std::vector<std::string>{bad}
                                                      : std::vector<std::string>{});
    if (c.verdict == Reply::kTimedOut) {
      EXPECT_GT(clock.nowMs - start, 2000u);
      EXPECT_LE(clock.nowMs - start, 3000u);
    }
    port.Purge();
  }
}

TEST_F(AwaitReplyTest, LeavesWhatFollowsTheVerdictForTheNextRecord) {
  Send("S5\r\nSE\r\n");
  EXPECT_EQ(transfer.AwaitReply(1), Reply::kAcknowledged);
  // Only the four bytes of the first verdict line were consumed; SE CR LF stays queued for the
  // second call.
  EXPECT_EQ(port.BytesWaitingIn(), 4);
  EXPECT_EQ(transfer.AwaitReply(1), Reply::kRejected);
}

TEST_F(AwaitReplyTest, UnplugFailsWithTheReceiveText) {
  pty.Close();
  EXPECT_EQ(transfer.AwaitReply(1), Reply::kFailed);
  EXPECT_EQ(transfer.Snapshot().messages,
            std::vector<std::string>{"Error.. Cannot receive from UART"});
}

}  // namespace
