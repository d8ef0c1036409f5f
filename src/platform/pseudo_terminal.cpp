/*
 * Drives a Linux pseudo-terminal pair from the master side. Open() stores the link path and calls
 * Reopen(), which builds a raw 9600-baud pair, makes the master non-blocking and points the
 * symlink at the new slave through Relink(). If the link fails, the pair is closed again. Write,
 * ReadSome and ReadExactly each fix one deadline and turn EAGAIN into a poll wait through WaitFor.
 * CloseFds() drops only the descriptors and keeps the link path for Reopen(). Close() also removes
 * the link.
 */
#include "platform/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

#include "platform/posix_serial_port.h"

namespace {

using Steady = std::chrono::steady_clock;

// Clamped at 0, so a passed deadline gives a poll that only checks rather than a negative timeout,
// which poll would take as waiting forever.
int MsLeft(Steady::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for `events` on `fd`; true when one of them (or an error) is reported.
bool WaitFor(int fd, short events, int timeout_ms) {
  // The deadline is fixed once, so a retry after EINTR waits only for the time that is left.
  const Steady::time_point deadline = Steady::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    pollfd p{fd, events, 0};
    int r = poll(&p, 1, MsLeft(deadline));
    if (r > 0) return true;
    if (r == 0) return false;
    // Only an interrupted poll is retried; any other poll failure is reported like a timeout.
    if (errno != EINTR) return false;
  }
}

}  // namespace

PseudoTerminal::~PseudoTerminal() {
  Close();
}

std::string PseudoTerminal::Open(const std::string& link_path) {
  // A second Open() first releases the earlier pair and removes its old link.
  Close();
  link_path_ = link_path;
  return Reopen();
}

std::string PseudoTerminal::Reopen() {
  CloseFds();
  termios raw{};
  // cfmakeraw gives no echo or line editing and 8-bit bytes; CLOCAL and CREAD let the slave
  // receive without modem lines; 9600 is what SlaveSpeed() reports until the port side changes it.
  cfmakeraw(&raw);
  raw.c_cflag |= CLOCAL | CREAD;
  cfsetispeed(&raw, B9600);
  cfsetospeed(&raw, B9600);
  int master = -1;
  int slave = -1;
  char name[128] = {};
  // The master side of a Linux pty is raw from the start; `raw` sets up the slave.
  if (openpty(&master, &slave, name, &raw, nullptr) != 0) {
    return std::system_category().message(errno);
  }
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  // Only the master is non-blocking; Write and ReadSome rely on its EAGAIN to fall back to
  // WaitFor.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  master_fd_ = master;
  slave_fd_ = slave;
  slave_path_ = name;
  std::string error = Relink();
  // A pair whose link could not be made is closed, so IsOpen() is false whenever an error text is
  // returned.
  if (!error.empty()) CloseFds();
  return error;
}

std::string PseudoTerminal::Relink() {
  if (link_path_.empty()) return std::string();
  // Build the new link beside the old one and rename it over, so a port opening the
  // name never sees it missing or half made.
  const std::string temp = link_path_ + ".new";
  // A leftover .new from an earlier failed attempt would make symlink fail with EEXIST.
  unlink(temp.c_str());
  if (symlink(slave_path_.c_str(), temp.c_str()) != 0 ||
      rename(temp.c_str(), link_path_.c_str()) != 0) {
    // errno is read before unlink, which may change it.
    std::string reason = std::system_category().message(errno);
    unlink(temp.c_str());
    return reason;
  }
  return std::string();
}

void PseudoTerminal::CloseFds() {
  if (slave_fd_ >= 0) close(slave_fd_);
  if (master_fd_ >= 0) close(master_fd_);
  slave_fd_ = -1;
  master_fd_ = -1;
  // link_path_ is kept so Reopen() can re-point the same name.
  slave_path_.clear();
}

void PseudoTerminal::Close() {
  CloseFds();
  if (!link_path_.empty()) unlink(link_path_.c_str());
}

int PseudoTerminal::SlaveSpeed() const {
  if (master_fd_ < 0) return -1;
  return TtySpeed(master_fd_);
}

bool PseudoTerminal::Write(const void* data, size_t count, int timeout_ms) {
  if (master_fd_ < 0) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  const Steady::time_point deadline = Steady::now() + std::chrono::milliseconds(timeout_ms);
  size_t done = 0;
  while (done < count) {
    // Partial writes advance `done`; e.g. if 3000 of 5000 bytes go through, the next call sends
    // the remaining 2000 from offset 3000.
    ssize_t n = write(master_fd_, bytes + done, count - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    // A zero return also reaches this wait; once the deadline has passed the poll only checks, and
    // a still-full buffer ends in false.
    if (!WaitFor(master_fd_, POLLOUT, MsLeft(deadline))) return false;
  }
  return true;
}

int PseudoTerminal::ReadSome(uint8_t* buffer, size_t capacity, int timeout_ms) {
  if (master_fd_ < 0) return -1;
  if (!WaitFor(master_fd_, POLLIN, timeout_ms)) return 0;
  for (;;) {
    ssize_t n = read(master_fd_, buffer, capacity);
    // End of file also returns 0, the same value as a timeout.
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR) continue;
    // Readiness can vanish between poll and read; that counts as no data.
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;
  }
}

std::string PseudoTerminal::ReadExactly(size_t count, int timeout_ms) {
  const Steady::time_point deadline = Steady::now() + std::chrono::milliseconds(timeout_ms);
  std::string got;
  uint8_t buffer[4096];
  while (got.size() < count) {
    // Each read is capped at the buffer; e.g. 10000 bytes take reads of 4096, 4096 and 1808.
    const size_t want = std::min(count - got.size(), sizeof buffer);
    int n = ReadSome(buffer, want, MsLeft(deadline));
    // A 0 before the deadline is retried; an error or a 0 at the deadline ends the loop with the
    // bytes collected so far.
    if (n < 0 || (n == 0 && MsLeft(deadline) == 0)) break;
    got.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
  }
  return got;
}

bool PseudoTerminal::WaitSlaveReadable(int timeout_ms) {
  if (slave_fd_ < 0) return false;
  return WaitFor(slave_fd_, POLLIN, timeout_ms);
}
