/*
 * One QSocketNotifier is kept for each read or write interest of the watched object, and each
 * activation is handed back to that object for servicing. The notifier set is rebuilt only when
 * the object's watch version changes, and that version is checked again after every service,
 * before the callback runs.
 */
#include "app/socket_notifier_watch.h"

SocketNotifierWatch::SocketNotifierWatch(FdWatched& watched, std::function<void()> serviced,
                                         QObject* parent)
    : QObject(parent), watched_(watched), serviced_(std::move(serviced)) {
  Refresh();
}

void SocketNotifierWatch::Refresh() {
  // built_ forces the first build even when the object's version happens to equal the initial
  // version_ of 0.
  if (built_ && watched_.WatchVersion() == version_) return;
  // A notifier may be the one whose signal is being handled: disable now, delete later.
  for (QSocketNotifier* notifier : notifiers_) {
    notifier->setEnabled(false);
    notifier->deleteLater();
  }
  notifiers_.clear();
  version_ = watched_.WatchVersion();
  built_ = true;
  for (const FdInterest& interest : watched_.WatchedFds()) {
    for (QSocketNotifier::Type type : {QSocketNotifier::Read, QSocketNotifier::Write}) {
      if (type == QSocketNotifier::Read ? !interest.read : !interest.write) continue;
      auto* notifier = new QSocketNotifier(static_cast<qintptr>(interest.fd), type, this);
      connect(notifier, &QSocketNotifier::activated, this, &SocketNotifierWatch::Activated);
      notifiers_.push_back(notifier);
    }
  }
}

void SocketNotifierWatch::Activated(QSocketDescriptor socket, QSocketNotifier::Type type) {
  const int fd = static_cast<int>(static_cast<qintptr>(socket));
  watched_.ServiceReadyFds(
      {{fd, type == QSocketNotifier::Read, type == QSocketNotifier::Write, false}});
  Refresh();
  if (serviced_) serviced_();
}
