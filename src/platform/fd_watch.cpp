/*
 * Runs one poll(2) over the descriptors that any number of FdWatched objects report. Each object
 * that has at least one ready descriptor then gets only the descriptors it asked for. The
 * interests are asked for afresh on every call.
 */
#include "platform/fd_watch.h"

#include <poll.h>

#include <cerrno>
#include <cstddef>

int PollOnce(FdWatched& watched, int timeoutMs) {
  return PollOnce(std::vector<FdWatched*>{&watched}, timeoutMs);
}

int PollOnce(const std::vector<FdWatched*>& watched, int timeoutMs) {
  std::vector<pollfd> fds;
  std::vector<size_t> owner;  // index into `watched` per entry of `fds`
  for (size_t i = 0; i < watched.size(); ++i) {
    for (const FdInterest& interest : watched[i]->WatchedFds()) {
      short events = 0;
      if (interest.read) events |= POLLIN;
      if (interest.write) events |= POLLOUT;
      fds.push_back({interest.fd, events, 0});
      owner.push_back(i);
    }
  }
  const int n = poll(fds.data(), fds.size(), timeoutMs);
  if (n < 0) return errno == EINTR ? 0 : -1;
  if (n == 0) return 0;
  std::vector<std::vector<FdReady>> ready(watched.size());
  for (size_t k = 0; k < fds.size(); ++k) {
    const pollfd& p = fds[k];
    if (p.revents == 0) continue;
    // Error, hang-up and invalid-descriptor results all become `failed`, so an owner can stop
    // watching a dead descriptor.
    ready[owner[k]].push_back({p.fd, (p.revents & POLLIN) != 0, (p.revents & POLLOUT) != 0,
                               (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0});
  }
  for (size_t i = 0; i < watched.size(); ++i) {
    if (!ready[i].empty()) watched[i]->ServiceReadyFds(ready[i]);
  }
  return n;
}
