// The Qt driver of the descriptor watch seam: readiness reaches the watched object with
// the right kind, and a changed watched set replaces the notifiers.
#include "app/socket_notifier_watch.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QtTest>

namespace {

constexpr int kDeadlineMs = 20000;

class FakeWatched : public FdWatched {
 public:
  FakeWatched() { socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds); }
  ~FakeWatched() override {
    close(fds[0]);
    close(fds[1]);
  }
  std::vector<FdInterest> WatchedFds() const override { return {{fds[0], true, wantWrite}}; }
  unsigned WatchVersion() const override { return version; }
  void ServiceReadyFds(const std::vector<FdReady>& ready) override {
    for (const FdReady& r : ready) {
      if (r.fd != fds[0]) ++strangers;
      if (r.readable) {
        char buffer[64];
        while (read(fds[0], buffer, sizeof buffer) > 0) ++reads;
      }
      if (r.writable) {
        ++writes;
        // Done writing: the set changes and the write notifier must go.
        wantWrite = false;
        ++version;
      }
    }
  }

  int fds[2] = {-1, -1};
  bool wantWrite = false;
  unsigned version = 1;
  int reads = 0, writes = 0, strangers = 0, serviced = 0;
};

}  // namespace

class SocketNotifierWatchTest : public QObject {
  Q_OBJECT

 private slots:
  void readinessReachesTheWatchedObject() {
    FakeWatched watched;
    SocketNotifierWatch watch(watched, [&] { ++watched.serviced; });
    QCOMPARE(watched.writes, 0);
    QCOMPARE(write(watched.fds[1], "x", 1), ssize_t{1});
    QVERIFY(QTest::qWaitFor([&] { return watched.reads > 0; }, kDeadlineMs));
    QVERIFY(watched.serviced > 0);

    // Write interest appears only after Refresh, and goes once the set changes again.
    watched.wantWrite = true;
    ++watched.version;
    watch.Refresh();
    QVERIFY(QTest::qWaitFor([&] { return watched.writes > 0; }, kDeadlineMs));
    const int writes = watched.writes;
    // A socket stays writable: were the old notifier still on, it would fire again.
    QCOMPARE(write(watched.fds[1], "y", 1), ssize_t{1});
    const int reads = watched.reads;
    QVERIFY(QTest::qWaitFor([&] { return watched.reads > reads; }, kDeadlineMs));
    QCOMPARE(watched.writes, writes);
    QCOMPARE(watched.strangers, 0);
  }

  void anUnchangedVersionKeepsTheNotifiers() {
    FakeWatched watched;
    SocketNotifierWatch watch(watched);
    watched.wantWrite = true;  // without a new version nothing is rebuilt
    watch.Refresh();
    QCOMPARE(write(watched.fds[1], "x", 1), ssize_t{1});
    QVERIFY(QTest::qWaitFor([&] { return watched.reads > 0; }, kDeadlineMs));
    QCOMPARE(watched.writes, 0);
  }
};

QTEST_MAIN(SocketNotifierWatchTest)
#include "socket_notifier_watch_test.moc"
