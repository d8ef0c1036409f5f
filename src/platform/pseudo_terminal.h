// A pseudo-terminal pair that stands in for a receiver on a serial cable: the port under
// test (or the program) opens the slave path, the test or simulator talks on the master.
//
// Linux behaviour this relies on:
// - tcgetattr on the master reports the slave's termios, so SlaveSpeed() shows the baud
//   rate the port side set (the pty ignores it for timing but keeps it).
// - A break (TIOCSBRK, tcsendbreak) on the slave succeeds but leaves no trace on the
//   master, not even in TIOCPKT packet mode, so a break cannot be observed here.
// - Closing the master hangs the slave up: reads there return end of file and other
//   calls fail with EIO. A new pair gets the lowest free /dev/pts number, which is not
//   the old one while anybody still holds the old slave; so the way to come back under
//   the same name is a symlink that Reopen() points at the new slave.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class PseudoTerminal {
 public:
  PseudoTerminal() = default;
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // Creates the pair in raw mode. With a `link_path`, a symlink there points at the slave
  // and follows it across Reopen(). Returns "" on success, else the system's reason.
  std::string Open(const std::string& link_path = std::string());
  bool IsOpen() const { return master_fd_ >= 0; }
  // Unplugs: closes both ends held here and removes the symlink.
  void Close();
  // Plugs in again: a fresh pair, the symlink (if any) re-pointed at its slave.
  std::string Reopen();

  int MasterFd() const { return master_fd_; }
  // The /dev/pts/N path of the current slave; "" when closed.
  const std::string& SlavePath() const { return slave_path_; }
  // The name a port should open: the symlink when there is one, else the slave path.
  std::string PortPath() const { return link_path_.empty() ? slave_path_ : link_path_; }

  // The baud rate the slave side has set; 0 for a rate outside the supported list,
  // -1 when closed.
  int SlaveSpeed() const;

  // Writes all of `data` on the master within `timeout_ms`.
  bool Write(const void* data, size_t count, int timeout_ms = 1000);
  bool Write(const std::string& data, int timeout_ms = 1000) {
    return Write(data.data(), data.size(), timeout_ms);
  }
  // Waits up to `timeout_ms` for bytes from the slave side and reads what is there, at
  // most `capacity`. Returns the count, 0 on timeout, -1 on error.
  int ReadSome(uint8_t* buffer, size_t capacity, int timeout_ms);
  // Collects `count` bytes, or fewer when `timeout_ms` passes first.
  std::string ReadExactly(size_t count, int timeout_ms = 1000);
  // Waits up to `timeout_ms` until the slave side has input waiting to be read, i.e. bytes
  // written on the master have gone through the line discipline.
  bool WaitSlaveReadable(int timeout_ms = 1000);

 private:
  void CloseFds();
  std::string Relink();

  int master_fd_ = -1;
  // Held so the pair stays usable while no port has the slave open: with no slave open,
  // master reads fail with EIO and the simulator would take that for the end.
  int slave_fd_ = -1;
  std::string slave_path_;
  std::string link_path_;
};
