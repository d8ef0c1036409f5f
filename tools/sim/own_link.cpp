/*
 * Keeps a symlink at a chosen path pointing to the simulator's pseudo-terminal, and remembers the
 * target so that it only replaces or removes a link that still points where it put it. Make
 * refuses an existing path unless it is a dangling link into /dev/pts/. Repoint moves the link
 * when the terminal changes, and Remove deletes it. Both of those check ownership by reading the
 * link back through StillOurs.
 */
#include "own_link.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string LinkTarget(const std::string& path) {
  char buffer[4096];
  const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
  // A failed read, or a target that fills the whole buffer, gives an empty string, which never
  // matches a stored target.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return std::string();
  return std::string(buffer, static_cast<size_t>(n));
}

std::string Failed(const std::string& path) {
  return "cannot make the link " + path + ": " + std::strerror(errno);
}

// Replaces the link at `path` in one step, so a port opening it never finds it missing.
std::string Swap(const std::string& path, const std::string& target) {
  // The process id keeps the temporary names of concurrent simulators apart; rename then replaces
  // the link in one step.
  const std::string temp = path + ".corvane-sim-" + std::to_string(getpid());
  if (symlink(target.c_str(), temp.c_str()) != 0) return Failed(temp);
  if (rename(temp.c_str(), path.c_str()) != 0) {
    const std::string error = Failed(path);
    unlink(temp.c_str());
    return error;
  }
  return std::string();
}

}  // namespace

std::string OwnLink::Make(const std::string& path, const std::string& target) {
  Remove();
  path_ = path;
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0) {
    struct stat pointed {};
    // A link is stale only when its text starts with /dev/pts/ and its target no longer exists;
    // such a link is replaced, and anything else is refused.
    const bool stale = S_ISLNK(info.st_mode) && LinkTarget(path).rfind("/dev/pts/", 0) == 0 &&
                       stat(path.c_str(), &pointed) != 0 && errno == ENOENT;
    if (!stale) {
      return path + " already exists and is not a link this simulator made; remove it or "
                    "choose another --link path";
    }
    const std::string error = Swap(path, target);
    if (!error.empty()) return error;
  } else if (errno != ENOENT) {
    return Failed(path);
  } else if (symlink(target.c_str(), path.c_str()) != 0) {
    return Failed(path);
  }
  target_ = target;
  return std::string();
}

bool OwnLink::StillOurs() const {
  return !target_.empty() && LinkTarget(path_) == target_;
}

std::string OwnLink::Repoint(const std::string& target) {
  if (path_.empty()) return std::string();
  std::string error;
  if (StillOurs()) {
    error = Swap(path_, target);
  } else if (symlink(target.c_str(), path_.c_str()) != 0) {
    // Taken by someone else while we were unplugged: it is theirs now.
    error = errno == EEXIST ? path_ + " was taken over while unplugged; not replacing it"
                            : Failed(path_);
  }
  // After a failure target_ is cleared, so later Repoint and Remove calls leave the path alone.
  target_ = error.empty() ? target : std::string();
  return error;
}

void OwnLink::Remove() {
  if (StillOurs()) unlink(path_.c_str());
  target_.clear();
}
