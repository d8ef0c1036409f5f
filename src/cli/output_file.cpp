/*
 * Wraps a descriptor (a created file or standard output) in a stdio stream through fopencookie.
 * Every buffered write then goes through WriteThrough, which tracks how many bytes the system took
 * and where the last whole line ended. The first refused write is reported once by Fail and stops
 * all later writes. A file of lines that this object owns is then cut back to its last line end.
 * Close uses fclose, which flushes through WriteThrough and then closes an owned descriptor in
 * CloseCookie; the destructor does the same.
 */
#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string.h>

namespace {

std::string Reason(int error) {
  return std::strerror(error);
}

}  // namespace

// A stream still open at destruction is flushed and its owned descriptor closed.
OutputFile::~OutputFile() {
  Close();
}

std::string OutputFile::Open(const std::string& path, bool lines) {
  lines_ = lines;
  if (path.empty()) {
    fd_ = STDOUT_FILENO;
    // Standard output is never locked, emptied, cut back or closed here.
    ownsFd_ = false;
    name_ = "standard output";
  } else {
    name_ = path;
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return "cannot write " + path + ": " + Reason(errno);
    ownsFd_ = true;
    // Another writer holding the file keeps it; it is emptied only once it is ours. A
    // device (/dev/null, a terminal) is shared by every program and not ours to lock.
    struct stat info {};
    const bool regular = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
    if (regular && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd_);
      fd_ = -1;
      // With LOCK_NB a held lock fails at once with EWOULDBLOCK instead of waiting.
      return "cannot write " + path + ": " +
             (error == EWOULDBLOCK ? std::string("in use by another program") : Reason(error));
    }
  }
  struct stat info {};
  regular_ = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
  // Only an owned regular file is emptied; a device or pipe has nothing to truncate.
  if (ownsFd_ && regular_ && ::ftruncate(fd_, 0) != 0) {
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    return "cannot write " + path + ": " + Reason(error);
  }
  // No read or seek functions: the stream is write-only, and its close goes to CloseCookie.
  cookie_io_functions_t io{};
  io.write = &OutputFile::WriteThrough;
  io.close = &OutputFile::CloseCookie;
  stream_ = ::fopencookie(this, "w", io);
  if (stream_ == nullptr) {
    const int error = errno;
    if (ownsFd_) ::close(fd_);
    fd_ = -1;
    return "cannot write " + name_ + ": " + Reason(error);
  }
  // 64 KiB full buffering. main switches a live run's standard output to line buffering after
  // Open.
  std::setvbuf(stream_, nullptr, _IOFBF, 1 << 16);
  return std::string();
}

ssize_t OutputFile::WriteThrough(void* cookie, const char* data, size_t size) {
  auto* self = static_cast<OutputFile*>(cookie);
  // After a failure nothing more is written, so the file never has a gap in it.
  if (self->failed_) return 0;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(self->fd_, data + done, size - done);
    // A write interrupted by a signal before it took anything is retried.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes zero bytes counts as ENOSPC, so the loop cannot spin.
      self->Fail(n < 0 ? errno : ENOSPC);
      break;
    }
    // Only the bytes the system took are searched. For example, written_ 100 and 10 bytes taken
    // with the last '\n' at index 6 give wholeLines_ 107 and written_ 110.
    const char* newline = static_cast<const char*>(::memrchr(data + done, '\n', size_t(n)));
    if (newline) self->wholeLines_ = self->written_ + (newline - (data + done)) + 1;
    self->written_ += n;
    done += static_cast<size_t>(n);
  }
  if (self->failed_ && self->lines_ && self->regular_ && self->ownsFd_)
    (void)::ftruncate(self->fd_, self->wholeLines_);
  return static_cast<ssize_t>(done);
}

int OutputFile::CloseCookie(void* cookie) {
  auto* self = static_cast<OutputFile*>(cookie);
  // Returns 0 for standard output, which is left open.
  if (!self->ownsFd_ || self->fd_ < 0) return 0;
  const int result = ::close(self->fd_);
  if (result != 0 && !self->failed_) self->Fail(errno);
  self->fd_ = -1;
  return result;
}

void OutputFile::Fail(int error) {
  // Only the first failure is reported.
  if (failed_) return;
  failed_ = true;
  std::fprintf(stderr, "corvane-log: cannot write %s: %s\n", name_.c_str(), Reason(error).c_str());
}

void OutputFile::FlushIfDue(uint64_t nowMs) {
  // nextFlushMs_ starts at 0, so the first call flushes. A call at 1200 then sets the next flush
  // to 1700, and a call at 1500 does nothing.
  if (stream_ == nullptr || nowMs < nextFlushMs_) return;
  nextFlushMs_ = nowMs + kFlushMs;
  std::fflush(stream_);
}

bool OutputFile::Close() {
  // Closing an object never opened, or closing it again, only reports whether a failure happened.
  if (stream_ == nullptr) return !failed_;
  // The result of fclose is not used: write and close failures reach failed_ through WriteThrough
  // and CloseCookie.
  std::fclose(stream_);
  stream_ = nullptr;
  return !failed_;
}
