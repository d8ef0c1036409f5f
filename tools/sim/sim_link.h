// The simulator's end of the serial line: a pseudo-terminal, an output queue written no
// faster than the baud rate allows (ten bits per byte), and the check that the host
// side runs at the same baud rate. While it does not, whatever is sent turns into noise
// and whatever arrives is thrown away, as on a real line.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "own_link.h"
#include "platform/pseudo_terminal.h"

class SimLink {
 public:
  using Clock = std::chrono::steady_clock;

  enum class Kind { kFrame, kBadFrame, kTruncated, kSentence, kReply, kNoise };

  struct Counts {
    uint64_t frames = 0;       // complete frames with a good checksum, sent in step
    uint64_t badChecksum = 0;  // frames sent with a wrong checksum
    uint64_t truncated = 0;    // frames cut short
    uint64_t garbled = 0;      // frames lost as noise while the host's baud rate differed
    uint64_t dropped = 0;      // frames never sent: queue too long or device unplugged
    uint64_t sentences = 0;    // NMEA sentences sent in step
    uint64_t replies = 0;      // firmware loader replies sent in step
    uint64_t noiseBytes = 0;
  };

  // Returns "" or the message: the pseudo-terminal or the link at `linkPath` failed.
  std::string Open(const std::string& linkPath);
  void Unplug();
  std::string Replug();
  bool IsOpen() const { return pty_.IsOpen(); }
  int Fd() const { return pty_.MasterFd(); }
  std::string PortPath() const { return link_.path().empty() ? pty_.SlavePath() : link_.path(); }
  int HostBaud() const { return pty_.SlaveSpeed(); }

  int baud() const { return baud_; }
  void SetBaud(int baud);
  bool InStep() const { return pty_.IsOpen() && pty_.SlaveSpeed() == baud_; }

  void Queue(std::string bytes, Kind kind);
  // Drops what has not started yet; a segment half written is finished.
  void DiscardPending();
  bool Idle() const { return queue_.empty(); }
  // Seconds of output waiting at the current baud rate.
  double Backlog() const;

  // Writes what the baud rate allows by now. Returns when to call again.
  Clock::time_point Pump(Clock::time_point now);
  // True when the last write found the pty full.
  bool Blocked() const { return blocked_; }
  // Reads what the host wrote; 0 when nothing, -1 when the device failed.
  int Read(uint8_t* buffer, size_t capacity);

  // Gives a host that is still reading up to `ms` to take what was written before the
  // device goes away (closing the master discards what the slave has not read).
  void Linger(int ms);

  const Counts& counts() const { return counts_; }

 private:
  struct Segment {
    std::string bytes;
    size_t sent = 0;
    Kind kind;
    bool garbled = false;
  };
  void Finished(const Segment& s);

  PseudoTerminal pty_;
  OwnLink link_;  // declared after pty_: the link goes before the device
  int baud_ = 19200;
  std::deque<Segment> queue_;
  size_t queuedBytes_ = 0;
  double credit_ = 0;  // bytes the line may carry now
  Clock::time_point creditAt_{};
  bool blocked_ = false;
  uint32_t noiseState_ = 0x5EED;
  Counts counts_;
};
