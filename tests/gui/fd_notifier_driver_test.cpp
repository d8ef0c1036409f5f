#include "app/fd_notifier_driver.h"

#include <fcntl.h>
#include <unistd.h>

#include <QtTest>
#include <functional>
#include <string>

namespace {

// Reads a pipe when told it is readable; can stop wanting it, as a hung-up port does.
class PipeReader : public FdWatched {
 public:
  PipeReader() {
    if (pipe2(fds_, O_NONBLOCK | O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
  }
  ~PipeReader() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  std::vector<FdInterest> WatchedFds() const override {
    if (!wanted) return {};
    return {FdInterest{fds_[0], true, false}};
  }
  unsigned WatchVersion() const override { return wanted ? 1 : 2; }
  void ServiceReadyFds(const std::vector<FdReady>& ready) override {
    for (const FdReady& r : ready) {
      if (r.fd != fds_[0] || !r.readable) continue;
      ++wakeUps;
      char buffer[256];
      ssize_t n;
      while ((n = read(fds_[0], buffer, sizeof buffer)) > 0) received.append(buffer, n);
      if (stopAfterRead) wanted = false;
    }
  }
  bool Write(const std::string& text) {
    return write(fds_[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }

  bool wanted = true;
  bool stopAfterRead = false;
  int wakeUps = 0;
  std::string received;

 private:
  int fds_[2];
};

// Runs the event loop, letting it block as the program's loop does, until `done` holds
// after a loop turn (`turns` counts the turns of a 5 ms timer) or a generous deadline.
bool RunLoopUntil(const std::function<bool(int turns)>& done) {
  QEventLoop loop;
  QTimer tick;
  int turns = 0;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (done(++turns)) loop.quit();
  });
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  tick.start(5);
  loop.exec();
  return done(turns);
}

}  // namespace

class FdNotifierDriverTest : public QObject {
  Q_OBJECT

 private slots:
  void readableDescriptorIsServicedByTheEventLoop() {
    PipeReader reader;
    QObject owner;
    FdNotifierDriver driver(&owner, [&] { return std::vector<FdWatched*>{&reader}; });
    driver.Sync();
    QCOMPARE(driver.NotifierCount(), size_t{1});
    QVERIFY(reader.Write("$GPGLL\r\n"));
    QVERIFY(RunLoopUntil([&](int) { return !reader.received.empty(); }));
    QCOMPARE(reader.received, std::string("$GPGLL\r\n"));
  }

  void aWatchThatEndsLosesItsNotifier() {
    PipeReader reader;
    reader.stopAfterRead = true;
    QObject owner;
    FdNotifierDriver driver(&owner, [&] { return std::vector<FdWatched*>{&reader}; });
    driver.Sync();
    QVERIFY(reader.Write("x"));
    QVERIFY(RunLoopUntil([&](int) { return reader.wakeUps == 1; }));
    QCOMPARE(driver.NotifierCount(), size_t{0});
    // Still readable, but no longer watched: a few turns of the loop wake it no more.
    QVERIFY(reader.Write("y"));
    RunLoopUntil([](int turns) { return turns >= 5; });
    QCOMPARE(reader.wakeUps, 1);
    // Watched again once the loop is about to sleep.
    reader.wanted = true;
    QVERIFY(RunLoopUntil([&](int) { return reader.wakeUps == 2; }));
    QCOMPARE(reader.received, std::string("xy"));
  }

  void objectsNoLongerListedAreNeverCalled() {
    PipeReader reader;
    bool listed = true;
    QObject owner;
    FdNotifierDriver driver(&owner, [&] {
      return listed ? std::vector<FdWatched*>{&reader} : std::vector<FdWatched*>{};
    });
    driver.Sync();
    QCOMPARE(driver.NotifierCount(), size_t{1});
    listed = false;
    QVERIFY(reader.Write("z"));
    RunLoopUntil([](int turns) { return turns >= 5; });
    QCOMPARE(reader.wakeUps, 0);
    QCOMPARE(driver.NotifierCount(), size_t{0});
  }
};

QTEST_MAIN(FdNotifierDriverTest)
#include "fd_notifier_driver_test.moc"
