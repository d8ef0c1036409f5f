/*
 * Holds the simulator's end of the line. Open makes the pseudo-terminal and then the optional
 * link, Unplug takes both down, and Replug reopens the device and repoints the link. Output waits
 * in a queue of segments that Pump writes from the front, spending a byte credit that refills at
 * baud/10 bytes a second. While the host's speed differs, Pump swaps frame bytes for noise.
 * queuedBytes_ follows every unsent byte through Queue, DiscardPending, Pump and Unplug, and
 * Backlog turns it into seconds.
 */
#include "sim_link.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "fault_injector.h"

namespace {

// Bytes a second at `baud`: a start bit, eight data bits and a stop bit each.
double BytesPerSecond(int baud) {
  return baud / 10.0;
}

}  // namespace

std::string SimLink::Open(const std::string& linkPath) {
  creditAt_ = Clock::now();
  const std::string error = pty_.Open();
  if (!error.empty()) return "cannot open a pseudo-terminal: " + error;
  if (linkPath.empty()) return std::string();
  const std::string linkError = link_.Make(linkPath, pty_.SlavePath());
  // A link failure closes the pty again, so a failed Open leaves nothing open.
  if (!linkError.empty()) pty_.Close();
  return linkError;
}

void SimLink::Unplug() {
  for (const Segment& s : queue_) {
    // Noise and loader replies are not frames, so only the other kinds count as dropped.
    if (s.kind != Kind::kNoise && s.kind != Kind::kReply) ++counts_.dropped;
  }
  queue_.clear();
  queuedBytes_ = 0;
  // The name goes first, so whoever sees the device fail no longer finds the old one.
  link_.Remove();
  pty_.Close();
}

std::string SimLink::Replug() {
  const std::string error = pty_.Reopen();
  if (!error.empty()) return error;
  return link_.Repoint(pty_.SlavePath());
}

void SimLink::SetBaud(int baud) {
  baud_ = baud;
  credit_ = 0;
  creditAt_ = Clock::now();
}

void SimLink::Queue(std::string bytes, Kind kind) {
  if (bytes.empty()) return;
  queuedBytes_ += bytes.size();
  queue_.push_back(Segment{std::move(bytes), 0, kind, false});
}

void SimLink::DiscardPending() {
  // Pops from the back until the allowed remainder is left. That remainder is nothing when the
  // front segment has not started, otherwise the front one. Example: with the front half written
  // and three segments behind it, the three go and the front stays.
  while (queue_.size() > (queue_.empty() || queue_.front().sent == 0 ? 0u : 1u)) {
    const Segment& s = queue_.back();
    if (s.kind != Kind::kNoise && s.kind != Kind::kReply) ++counts_.dropped;
    queuedBytes_ -= s.bytes.size();
    queue_.pop_back();
  }
}

double SimLink::Backlog() const {
  return queuedBytes_ / BytesPerSecond(baud_);
}

void SimLink::Finished(const Segment& s) {
  if (s.garbled) {
    if (s.kind == Kind::kFrame || s.kind == Kind::kBadFrame || s.kind == Kind::kTruncated) {
      ++counts_.garbled;
    }
    return;
  }
  switch (s.kind) {
    case Kind::kFrame:
      ++counts_.frames;
      break;
    case Kind::kBadFrame:
      ++counts_.badChecksum;
      break;
    case Kind::kTruncated:
      ++counts_.truncated;
      break;
    case Kind::kSentence:
      ++counts_.sentences;
      break;
    case Kind::kReply:
      ++counts_.replies;
      break;
    case Kind::kNoise:
      break;
  }
}

SimLink::Clock::time_point SimLink::Pump(Clock::time_point now) {
  const double rate = BytesPerSecond(baud_);
  // A little burst allowance keeps writes in sensible pieces without running ahead.
  const double cap = std::max(16.0, rate * 0.02);
  // Credit grows with elapsed time times rate, up to the cap. At 19200 baud the rate is 1920 bytes
  // a second and the cap is max(16, 38.4) = 38.4 bytes. At 1200 baud the cap is 16.
  credit_ = std::min(cap, credit_ + std::chrono::duration<double>(now - creditAt_).count() * rate);
  creditAt_ = now;
  blocked_ = false;
  if (!pty_.IsOpen()) return now + std::chrono::hours(1);
  const bool inStep = InStep();
  while (!queue_.empty() && credit_ >= 1) {
    Segment& s = queue_.front();
    const size_t want = std::min(static_cast<size_t>(credit_), s.bytes.size() - s.sent);
    std::string noise;
    const char* data = s.bytes.data() + s.sent;
    if (!inStep || s.kind == Kind::kNoise) {
      // Once any part of a segment goes out off-step, the whole segment is tallied as garbled,
      // even if the rest later goes out in step.
      if (!inStep) s.garbled = true;
      if (s.kind != Kind::kNoise) {
        noise = NoiseBytes(want, &noiseState_);
        data = noise.data();
      }
    }
    const ssize_t n = write(pty_.MasterFd(), data, want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Full (nobody reads the slave) or failing: try again shortly.
      blocked_ = true;
      return now + std::chrono::milliseconds(5);
    }
    if (!inStep || s.kind == Kind::kNoise) counts_.noiseBytes += static_cast<uint64_t>(n);
    s.sent += static_cast<size_t>(n);
    queuedBytes_ -= static_cast<size_t>(n);
    credit_ -= static_cast<double>(n);
    if (s.sent == s.bytes.size()) {
      Finished(s);
      queue_.pop_front();
    }
  }
  if (queue_.empty()) return now + std::chrono::hours(1);
  // The loop only stops with data queued when credit is below one byte. This is the time until one
  // whole byte is earned, and the extra microsecond keeps the truncated wait from being zero.
  const double wait = (1 - credit_) / rate;
  return now + std::chrono::microseconds(static_cast<int64_t>(std::max(wait, 0.0) * 1e6) + 1);
}

int SimLink::Read(uint8_t* buffer, size_t capacity) {
  if (!pty_.IsOpen()) return 0;
  for (;;) {
    const ssize_t n = read(pty_.MasterFd(), buffer, capacity);
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;
  }
}

void SimLink::Linger(int ms) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
  while (pty_.IsOpen() && pty_.WaitSlaveReadable(0) && Clock::now() < end) {
    usleep(5000);
  }
}
