#include "app/fd_notifier_driver.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <algorithm>

#include "feeds/feed_doc.h"
#include "feeds/serial_source.h"

FdNotifierDriver::FdNotifierDriver(QObject* parent, Lister watched)
    : QObject(parent), watched_(std::move(watched)) {
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &FdNotifierDriver::Sync);
}

FdNotifierDriver::~FdNotifierDriver() = default;

void FdNotifierDriver::Sync() {
  const std::vector<FdWatched*> now = watched_();
  std::vector<std::pair<FdWatched*, unsigned>> versions;
  versions.reserve(now.size());
  for (FdWatched* w : now) versions.emplace_back(w, w->WatchVersion());
  // Called each time the loop goes idle: nothing to do unless a watch changed.
  if (versions == seen_) return;
  seen_ = versions;
  std::map<Key, bool> wanted;
  for (FdWatched* w : now) {
    for (const FdInterest& interest : w->WatchedFds()) {
      if (interest.read) wanted[{interest.fd, false}] = true;
      if (interest.write) wanted[{interest.fd, true}] = true;
    }
  }
  for (auto it = notifiers_.begin(); it != notifiers_.end();) {
    if (wanted.count(it->first)) {
      ++it;
      continue;
    }
    // May be the notifier whose signal is being handled: deleted once that is over.
    it->second->setEnabled(false);
    it->second.release()->deleteLater();
    it = notifiers_.erase(it);
  }
  for (const auto& [key, unused] : wanted) {
    (void)unused;
    if (notifiers_.count(key)) continue;
    auto notifier = std::make_unique<QSocketNotifier>(
        key.fd, key.write ? QSocketNotifier::Write : QSocketNotifier::Read);
    const Key k = key;
    connect(notifier.get(), &QSocketNotifier::activated, this,
            [this, k] { Activated(k.fd, k.write); });
    notifiers_[key] = std::move(notifier);
  }
}

void FdNotifierDriver::Activated(int fd, bool write) {
  // Asked afresh: whatever the last service did, only live objects are called.
  for (FdWatched* w : watched_()) {
    const std::vector<FdInterest> interests = w->WatchedFds();
    const bool wants = std::any_of(interests.begin(), interests.end(), [&](const FdInterest& i) {
      return i.fd == fd && (write ? i.write : i.read);
    });
    if (!wants) continue;
    w->ServiceReadyFds({FdReady{fd, !write, write, false}});
    break;
  }
  // The service may have closed or suspended the port: a notifier left on a dead
  // descriptor would fire without end.
  seen_.clear();
  Sync();
}

std::vector<FdWatched*> WatchedSerialPorts(CFeedDoc* document) {
  std::vector<FdWatched*> ports;
  if (!document) return ports;
  for (CFeed* feed : {static_cast<CFeed*>(&document->measuredFeed()),
                      static_cast<CFeed*>(&document->trueFeed())}) {
    if (auto* serial = dynamic_cast<CSerialSource*>(feed->source.get()))
      ports.push_back(&serial->port);
  }
  return ports;
}
