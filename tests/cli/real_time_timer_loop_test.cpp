#include "cli/real_time_timer_loop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/clock.h"

namespace {

// A timer client that also owns a pipe, as the serial port owns its descriptor.
class PipeClient : public CTimerClient, public FdWatched {
 public:
  PipeClient() {
    if (pipe2(fds_, O_NONBLOCK | O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
  }
  ~PipeClient() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  void OnTimer(int) override { ++ticks; }
  std::vector<FdInterest> WatchedFds() const override { return {FdInterest{fds_[0], true, false}}; }
  unsigned WatchVersion() const override { return 1; }
  void ServiceReadyFds(const std::vector<FdReady>& ready) override {
    char buffer[64];
    for (const FdReady& r : ready) {
      if (r.fd != fds_[0]) continue;
      ssize_t n;
      while ((n = read(fds_[0], buffer, sizeof buffer)) > 0) received.append(buffer, n);
    }
  }
  bool Write(const std::string& text) {
    return write(fds_[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }

  int ticks = 0;
  std::string received;

 private:
  int fds_[2];
};

// The loop waits on a timer client's descriptors: input is taken when it arrives, long
// before the client's (hour-long) period comes round.
TEST(RealTimeTimerLoop, WatchesTheDescriptorsOfItsTimerClients) {
  SystemClock clock;
  RealTimeTimerLoop loop(clock);
  PipeClient client;
  const int id = loop.Register(1, &client, 3600 * 1000);
  ASSERT_NE(id, 0);
  ASSERT_TRUE(client.Write("$GPGLL\r\n"));
  loop.Run(clock.NowMs() + 60 * 1000, [&] { return !client.received.empty(); });
  EXPECT_EQ(client.received, "$GPGLL\r\n");
  EXPECT_EQ(client.ticks, 0);
  loop.Cancel(id);
}

}  // namespace
