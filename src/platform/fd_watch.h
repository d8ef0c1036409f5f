// The seam through which event loops drive objects that own file descriptors: the
// desktop program turns the interests into socket notifiers, the command-line tools
// into one poll(2) call (PollOnce).
#pragma once

#include <vector>

struct FdInterest {
  int fd;
  bool read;
  bool write;
};

struct FdReady {
  int fd;
  bool readable;
  bool writable;
  bool failed;  // error or hang-up reported by the system
};

class FdWatched {
 public:
  virtual ~FdWatched() = default;
  // The descriptors to watch now. The set changes only when WatchVersion() does.
  virtual std::vector<FdInterest> WatchedFds() const = 0;
  virtual unsigned WatchVersion() const = 0;
  // Handles the descriptors the loop found ready; never blocks.
  virtual void ServiceReadyFds(const std::vector<FdReady>& ready) = 0;
};

// Waits up to `timeoutMs` (-1: no limit) for any watched descriptor of `watched`, then
// services the ready ones. Returns how many were ready; 0 on time-out or a signal, -1
// with errno on failure.
int PollOnce(FdWatched& watched, int timeoutMs);
// The same over several objects in one wait (a command-line tool's whole loop).
int PollOnce(const std::vector<FdWatched*>& watched, int timeoutMs);
