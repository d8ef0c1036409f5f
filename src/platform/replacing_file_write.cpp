/*
 * Replaces a file's contents so that the old file stays whole until the new one is complete. A
 * symlink at the path is resolved to its target, and a uniquely named temporary is created beside
 * that target. The temporary takes the old permission bits, receives the bytes, is fsynced and is
 * then renamed over the target. Any failure removes the temporary and reports the path with
 * strerror text.
 */
#include "platform/replacing_file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

std::string Failure(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}

// Opens a fresh file next to `target`; the mode lets the umask apply as for any new file.
int CreateTemporary(const std::string& target, std::string* name) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = target + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    const int fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool WriteAll(int fd, const std::string& content) {
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // A write of zero bytes would loop forever, so it is reported as EIO.
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string WriteFileReplacing(const std::string& path, const std::string& content) {
  std::string target = path;
  struct stat existing;
  bool exists = stat(path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return Failure(path, EISDIR);
  struct stat link;
  // Resolving the link makes the rename replace the file it points at; if realpath fails, the link
  // itself is replaced.
  if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) != nullptr) target = resolved;
  }

  std::string temporary;
  const int fd = CreateTemporary(target, &temporary);
  if (fd < 0) return Failure(path, errno);
  int error = 0;
  // The 07777 mask keeps the permission, setuid, setgid and sticky bits.
  if (exists && fchmod(fd, existing.st_mode & 07777) != 0) error = errno;
  if (error == 0 && !WriteAll(fd, content)) error = errno;
  if (error == 0 && fsync(fd) != 0) error = errno;
  // close always runs, but its error counts only when no step failed before it.
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    return Failure(path, error);
  }
  return {};
}
