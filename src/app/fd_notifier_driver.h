// Drives file-descriptor watchers from the Qt event loop: one socket notifier per
// watched descriptor, brought up to date whenever the loop is about to sleep, so that
// a port opened, suspended or closed by any event is watched accordingly.
#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/fd_watch.h"

class CFeedDoc;
class QSocketNotifier;

class FdNotifierDriver : public QObject {
 public:
  // `watched` lists the objects to watch now; it is asked again before every use, so an
  // object that has gone away is never called.
  using Lister = std::function<std::vector<FdWatched*>()>;

  FdNotifierDriver(QObject* parent, Lister watched);
  ~FdNotifierDriver() override;

  // Creates and removes notifiers to match what the watched objects want now.
  void Sync();
  // How many descriptors have a notifier (for tests).
  size_t NotifierCount() const { return notifiers_.size(); }

 private:
  struct Key {
    int fd;
    bool write;
    bool operator<(const Key& o) const { return std::pair(fd, write) < std::pair(o.fd, o.write); }
  };
  void Activated(int fd, bool write);

  Lister watched_;
  std::map<Key, std::unique_ptr<QSocketNotifier>> notifiers_;
  std::vector<std::pair<FdWatched*, unsigned>> seen_;  // object and WatchVersion at Sync
};

// The serial ports of the document's measured and true feeds.
std::vector<FdWatched*> WatchedSerialPorts(CFeedDoc* document);
