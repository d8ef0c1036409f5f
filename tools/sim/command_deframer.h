// The receiver's side of the framing: recovers the program's command frames and "$"
// sentences from the bytes it writes. Unlike the program's own frame receiver it takes
// payloads up to 1023 bytes, since the set-almanac command alone is 897.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CommandSink {
 public:
  virtual ~CommandSink() = default;
  virtual void OnCommand(const std::vector<uint8_t>& payload) = 0;
  // "$" up to (not including) the CR LF.
  virtual void OnSentence(const std::string& line) = 0;
  virtual void OnBadChecksum() = 0;
};

class CommandDeframer {
 public:
  static constexpr size_t kMaxPayload = 1023;
  static constexpr size_t kMaxLine = 254;

  void Receive(const uint8_t* bytes, size_t count, CommandSink& sink);
  void Reset();
  // Nothing half received: neither a frame nor a sentence.
  bool Idle() const { return state_ == State::Idle && !inLine_; }

 private:
  enum class State { Idle, StartA0, LengthHigh, LengthLow, Payload, SumHigh, SumLow, EndB0, EndB3 };
  void Line(uint8_t b, CommandSink& sink);

  State state_ = State::Idle;
  size_t length_ = 0;
  unsigned checksum_ = 0;
  std::vector<uint8_t> payload_;
  bool inLine_ = false;
  std::string line_;
};
