// Recovers binary frames and "$" text lines from a byte stream that arrives in chunks
// split anywhere. The receiver only frames; whoever implements FrameSink dispatches.
#pragma once

#include <cstddef>
#include <cstdint>

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // Once before each non-empty chunk is scanned (data activity).
  virtual void OnChunk() = 0;
  // A payload of 1 to 255 bytes whose checksum matched. Valid only during the call.
  virtual void OnFrame(const uint8_t* payload, int n) = 0;
  // "$", printable text, CR and LF; at most 254 bytes. Valid only during the call.
  virtual void OnLine(const uint8_t* line, int n) = 0;
  // A frame arrived complete but its checksum did not match.
  virtual void OnChecksumError() = 0;
};

class FrameReceiver {
 public:
  enum class FrameState {
    Idle,
    StartA0,
    LengthHigh,
    LengthLow,
    Payload,
    ChecksumHigh,
    ChecksumLow,
    EndB0,
    EndB3
  };
  enum class LineState { LineIdle, LineText, LineCR };

  static constexpr int kMaxFrameLength = 255;
  static constexpr int kMaxLineLength = 254;

  // Scans one chunk. A null pointer or an empty chunk is ignored. State carries over to
  // the next chunk. A frame that fails after its payload was taken (wrong end bytes or
  // checksum) is searched again from the byte after its start, so a frame or line that
  // the failed one swallowed, as after a frame cut short, is still delivered.
  void Receive(const uint8_t* bytes, size_t count, FrameSink& sink);

  FrameState frameState() const { return frameState_; }
  LineState lineState() const { return lineState_; }
  int declaredLength() const { return declaredLength_; }
  int receivedChecksum() const { return receivedChecksum_; }
  int count() const { return count_; }

 private:
  // Start sequence, length, payload, checksum and both end bytes.
  static constexpr int kMaxFrameBytes = kMaxFrameLength + 8;

  void Scan(const uint8_t* p, const uint8_t* end, FrameSink& sink);
  // Appends the printable bytes from `p` on to the line being collected, up to its
  // length limit; returns where the run stopped.
  const uint8_t* CopyLineRun(const uint8_t* p, const uint8_t* end);
  void OfferToLine(uint8_t b, FrameSink& sink);
  // A good frame that lies whole in the chunk at `p` is delivered straight from it;
  // returns the byte after it, or null to take the bytes one at a time.
  const uint8_t* TakeWholeFrame(const uint8_t* p, const uint8_t* end, FrameSink& sink);
  void EndOfFrame(uint8_t b, FrameSink& sink);
  // The frame in progress failed at `b`: scans its bytes after the first start byte,
  // then `b`, as if they had just arrived.
  void Rescan(uint8_t b, FrameSink& sink);

  FrameState frameState_ = FrameState::Idle;
  LineState lineState_ = LineState::LineIdle;
  int declaredLength_ = 0;
  int receivedChecksum_ = 0;
  int count_ = 0;
  // Shared by frames and lines: a frame that starts while a line is being collected
  // takes the buffer over.
  uint8_t buffer_[256] = {};
};
