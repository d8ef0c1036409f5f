#include "platform/fd_watch.h"

#include <poll.h>

#include <cerrno>

int PollOnce(FdWatched& watched, int timeoutMs) {
  const std::vector<FdInterest> interests = watched.WatchedFds();
  std::vector<pollfd> fds;
  fds.reserve(interests.size());
  for (const FdInterest& interest : interests) {
    short events = 0;
    if (interest.read) events |= POLLIN;
    if (interest.write) events |= POLLOUT;
    fds.push_back({interest.fd, events, 0});
  }
  const int n = poll(fds.data(), fds.size(), timeoutMs);
  if (n < 0) return errno == EINTR ? 0 : -1;
  if (n == 0) return 0;
  std::vector<FdReady> ready;
  for (const pollfd& p : fds) {
    if (p.revents == 0) continue;
    ready.push_back({p.fd, (p.revents & POLLIN) != 0, (p.revents & POLLOUT) != 0,
                     (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0});
  }
  watched.ServiceReadyFds(ready);
  return n;
}
