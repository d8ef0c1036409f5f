// Drives an object behind the descriptor watch seam from the Qt event loop: one socket
// notifier per watched interest, rebuilt whenever the object's watched set changes.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <vector>

#include "platform/fd_watch.h"

class SocketNotifierWatch : public QObject {
 public:
  // `serviced` runs after every round of servicing, e.g. to show a new client count.
  explicit SocketNotifierWatch(FdWatched& watched, std::function<void()> serviced = {},
                               QObject* parent = nullptr);
  // Call after anything that may have changed the watched set from outside (sending,
  // starting, stopping).
  void Refresh();

 private:
  void Activated(QSocketDescriptor socket, QSocketNotifier::Type type);

  FdWatched& watched_;
  std::function<void()> serviced_;
  bool built_ = false;
  unsigned version_ = 0;
  std::vector<QSocketNotifier*> notifiers_;
};
