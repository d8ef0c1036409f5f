// The receiver's flash loader: takes S-records one line at a time and answers each
// with a two-character code and CR LF, "S5" for a record taken, "SA" for an S8 end
// record, "SE" for a record whose checksum is wrong. S7 and S9 end a file and get no
// answer: the host moves on to its next file without reading one, so an answer there
// would be taken for the acknowledgement of the next file's first record. A
// second-generation binary loader ("S", 0, a 32-bit length, the bytes, four zeros) is
// swallowed without an answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class FirmwareMode {
 public:
  struct Replies {
    std::string fixedCode;  // non-empty: always answer with this code
    bool silent = false;
  };

  explicit FirmwareMode(const Replies& replies) : replies_(replies) {}

  // Returns what to send back (possibly several replies, or none).
  std::string Receive(const uint8_t* bytes, size_t count);

  // The answer to the flash update command itself.
  std::string FlashUpdateReply() const { return Reply('5'); }

  // True once an end record has arrived; the simulator leaves the mode when no further
  // record follows for a while.
  bool SawEnd() const { return sawEnd_; }
  int records() const { return records_; }
  int rejected() const { return rejected_; }

  static constexpr size_t kMaxLine = 600;

 private:
  std::string Reply(char code) const;
  std::string Line(const std::string& line);

  Replies replies_;
  std::string line_;
  // Binary loader state: header bytes seen, then bytes still to swallow.
  int headerBytes_ = 0;
  uint32_t loaderLength_ = 0;
  uint64_t loaderLeft_ = 0;
  bool sawEnd_ = false;
  int records_ = 0;
  int rejected_ = 0;
};
