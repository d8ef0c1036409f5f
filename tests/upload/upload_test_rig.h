// The pieces the transfer tests run on: the port under test on a pseudo-terminal slave,
// a scripted receiver on the master, and a waiter that moves a fake clock instead of
// sleeping whenever the receiver has said it will stay silent.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fake_clock.h"
#include "platform/posix_serial_port.h"
#include "platform/pseudo_terminal.h"
#include "upload/flash_transfer.h"
#include "upload/srecord_reader.h"

// A PosixSerialPort that counts what the transfer wrote and fails on demand. The plain
// members are set before the transfer starts and read after it has been joined.
class WatchedPort : public SerialPort {
 public:
  enum class Fault { kNone, kSetBaud, kWriteFails, kWriteShort, kWaitingFails, kReadTooMuch };

  Fault fault = Fault::kNone;
  int faultAtWrite = 0;    // which Write call (0-based) a write fault hits
  std::vector<int> bauds;  // Open and SetBaud, in order
  std::vector<size_t> writeSizes;
  std::atomic<uint64_t> written{0};
  // Runs before a purge: a pseudo-terminal drops what the other side has not read yet,
  // where a real line would have delivered it.
  std::function<void()> beforePurge;
  int bytesWaitingOut = 0;  // reported instead of the real count while above 0

  std::string Open(const std::string& name, int baud) override {
    bauds.push_back(baud);
    return real_.Open(name, baud);
  }
  bool IsOpen() const override { return real_.IsOpen(); }
  void Close() override { real_.Close(); }
  int BytesWaitingIn() override {
    return fault == Fault::kWaitingFails ? -1 : real_.BytesWaitingIn();
  }
  int BytesWaitingOut() override {
    return bytesWaitingOut > 0 ? bytesWaitingOut-- : real_.BytesWaitingOut();
  }
  int Read(uint8_t* buffer, size_t capacity) override {
    int n = real_.Read(buffer, capacity);
    return fault == Fault::kReadTooMuch && n == 1 ? 2 : n;
  }
  int Write(const uint8_t* bytes, size_t count) override {
    const int index = static_cast<int>(writeSizes.size());
    writeSizes.push_back(count);
    const bool hit = index == faultAtWrite;
    if (hit && fault == Fault::kWriteFails) return -1;
    if (hit && fault == Fault::kWriteShort && count > 0) --count;
    int n = real_.Write(bytes, count);
    if (n > 0) written += static_cast<uint64_t>(n);
    return n;
  }
  bool SetBreak(bool on) override { return real_.SetBreak(on); }
  void Purge() override {
    if (beforePurge) beforePurge();
    real_.Purge();
  }
  bool SetBaud(int baud) override {
    bauds.push_back(baud);
    return fault != Fault::kSetBaud && real_.SetBaud(baud);
  }

 private:
  PosixSerialPort real_;
};

// Plays the receiver on the master side: takes the flash-update frame, an optional
// binary loader, then S-records line by line, answering as the script says.
class ScriptedReceiver {
 public:
  struct Script {
    bool flashFrame = true;
    std::string flashReply = "S5\r\n";  // "" stays silent
    long binaryLength = -1;             // loader bytes expected before the records
    // Called for every record but the end records; returns the reply, "" for none.
    std::function<std::string(size_t index, const std::string& record)> answer;
  };

  explicit ScriptedReceiver(PseudoTerminal& pty) : pty_(pty) {}
  ~ScriptedReceiver() { Stop(); }

  // May be called again after Stop() for the next upload.
  void Start(Script script) {
    script_ = std::move(script);
    stop_ = false;
    flashFrame.clear();
    binary.clear();
    records.clear();
    speedAtFirstRecord = -1;
    pending_.clear();
    phase_ = script_.flashFrame          ? Phase::kFlash
             : script_.binaryLength >= 0 ? Phase::kBinary
                                         : Phase::kRecords;
    thread_ = std::thread(&ScriptedReceiver::Loop, this);
  }
  // Reads whatever is still on its way, then ends.
  void Stop() {
    if (!thread_.joinable()) return;
    stop_ = true;
    thread_.join();
  }

  // True when the receiver has read all `written` bytes and answers none of them.
  bool Silent(uint64_t written) const { return silent_ && consumed_ == written; }
  // Waits (on the real clock, bounded) until the receiver has read `written` bytes.
  void WaitConsumed(uint64_t written) const {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (consumed_ < written && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }

  // Read after Stop().
  std::string flashFrame;
  std::string binary;
  std::vector<std::string> records;
  int speedAtFirstRecord = -1;

 private:
  enum class Phase { kFlash, kBinary, kRecords };

  void Loop() {
    uint8_t buffer[1024];
    for (;;) {
      const int n = pty_.ReadSome(buffer, sizeof buffer, 5);
      if (n < 0) return;
      if (n == 0) {
        if (stop_) return;
        continue;
      }
      silent_ = false;  // before `consumed_` moves, so a stale verdict never matches
      pending_.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
      const bool quiet = Process();
      consumed_ += static_cast<uint64_t>(n);
      if (quiet) silent_ = true;
    }
  }

  // Takes every complete unit; true when the last one went unanswered and nothing is
  // left half read.
  bool Process() {
    bool quiet = false;
    for (;;) {
      if (phase_ == Phase::kFlash) {
        if (pending_.size() < 12) break;
        flashFrame = pending_.substr(0, 12);
        pending_.erase(0, 12);
        phase_ = script_.binaryLength >= 0 ? Phase::kBinary : Phase::kRecords;
        quiet = !Reply(script_.flashReply);
      } else if (phase_ == Phase::kBinary) {
        const size_t need = 6 + static_cast<size_t>(script_.binaryLength) + 4;
        if (pending_.size() < need) break;
        binary = pending_.substr(0, need);
        pending_.erase(0, need);
        phase_ = Phase::kRecords;
        quiet = false;
      } else {
        const size_t end = pending_.find('\n');
        if (end == std::string::npos) break;
        const std::string line = pending_.substr(0, end + 1);
        pending_.erase(0, end + 1);
        if (records.empty()) speedAtFirstRecord = pty_.SlaveSpeed();
        records.push_back(line);
        quiet = false;
        if (line.size() < 2 || !SRecordReader::EndsFile(line[1])) {
          quiet = !Reply(script_.answer ? script_.answer(records.size() - 1, line) : "S5\r\n");
        }
      }
    }
    return quiet && pending_.empty();
  }

  bool Reply(const std::string& text) {
    if (text.empty()) return false;
    pty_.Write(text);
    return true;
  }

  PseudoTerminal& pty_;
  Script script_;
  Phase phase_ = Phase::kRecords;
  std::string pending_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> silent_{false};
  std::atomic<uint64_t> consumed_{0};
};

// Lets fake time pass at once while the receiver is known to be silent; otherwise waits
// for its answer on the real clock (with a generous limit, so a broken test cannot hang).
class FakeTimeWaiter : public FlashTransfer::Waiter {
 public:
  FakeTimeWaiter(FakeClock& clock, WatchedPort& port, const ScriptedReceiver* receiver)
      : clock_(clock), port_(port), receiver_(receiver) {}

  std::function<void()> onPause;  // runs on the worker before time moves on
  int realLimitMs = 10000;

  void WaitForInput(SerialPort& port, int ms) override {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(realLimitMs);
    while (port.BytesWaitingIn() == 0) {
      const bool silent = receiver_ && receiver_->Silent(port_.written);
      if (silent || std::chrono::steady_clock::now() >= giveUp) {
        clock_.Advance(static_cast<uint64_t>(ms));
        return;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  void Pause(int ms) override {
    if (onPause) onPause();
    clock_.Advance(static_cast<uint64_t>(ms));
  }

 private:
  FakeClock& clock_;
  WatchedPort& port_;
  const ScriptedReceiver* receiver_;
};
