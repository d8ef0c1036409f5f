#include "protocol/frame_receiver.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint8_t kStart1 = 0xA0;
constexpr uint8_t kStart2 = 0xA2;
constexpr uint8_t kEnd1 = 0xB0;
constexpr uint8_t kEnd2 = 0xB3;
constexpr uint8_t kLineStart = '$';
constexpr uint8_t kCR = 0x0D;
constexpr uint8_t kLF = 0x0A;

bool Printable(uint8_t b) {
  return b >= 0x20 && b <= 0x7E;
}

// The sum of n bytes: sixteen at a time where the processor adds them in one step,
// else eight at a time, each word's bytes added pairwise into four 16-bit lanes (a
// frame of at most 255 bytes cannot overflow them).
int32_t SumOfBytes(const uint8_t* bytes, int n) {
  static_assert(FrameReceiver::kMaxFrameLength <= 255 * 8, "16-bit lanes would overflow");
  uint32_t sum = 0;
  int i = 0;
#if defined(__SSE2__)
  __m128i sums = _mm_setzero_si128();
  for (; n - i >= 16; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    sums = _mm_add_epi64(sums, _mm_sad_epu8(block, _mm_setzero_si128()));
  }
  sum += static_cast<uint32_t>(_mm_cvtsi128_si32(sums)) +
         static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
#endif
  constexpr uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
  uint64_t lanes = 0;
  for (; n - i >= 8; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, sizeof word);
    lanes += (word & kLowBytes) + ((word >> 8) & kLowBytes);
  }
  sum += static_cast<uint32_t>((lanes & 0xFFFF) + ((lanes >> 16) & 0xFFFF) +
                               ((lanes >> 32) & 0xFFFF) + (lanes >> 48));
  for (; i < n; ++i) sum += bytes[i];
  return static_cast<int32_t>(sum);
}

}  // namespace

void FrameReceiver::Receive(const uint8_t* bytes, size_t count, FrameSink& sink) {
  if (bytes == nullptr || count == 0) return;
  sink.OnChunk();
  Scan(bytes, bytes + count, sink);
}

void FrameReceiver::Scan(const uint8_t* p, const uint8_t* const end, FrameSink& sink) {
  while (p < end) {
    switch (frameState_) {
      case FrameState::Idle: {
        if (lineState_ == LineState::LineIdle) {
          // Nothing is being collected: only a frame start or a line start matters.
          while (p < end && *p != kStart1 && *p != kLineStart) ++p;
          if (p == end) return;
          if (const uint8_t* after = TakeWholeFrame(p, end, sink)) {
            p = after;
            break;
          }
        } else if (lineState_ == LineState::LineText) {
          // The body of a line is copied a run at a time; the byte that ends the run
          // (CR, a frame start or anything else) goes through OfferToLine as before.
          p = CopyLineRun(p, end);
          if (p == end) return;
        }
        const uint8_t b = *p++;
        if (b == kStart1) {
          frameState_ = FrameState::StartA0;
        } else {
          OfferToLine(b, sink);
        }
        break;
      }
      case FrameState::StartA0: {
        const uint8_t b = *p++;
        if (b == kStart2) {
          frameState_ = FrameState::LengthHigh;
        } else if (b != kStart1) {
          frameState_ = FrameState::Idle;
          OfferToLine(b, sink);
        }
        break;
      }
      case FrameState::LengthHigh:
        declaredLength_ = *p++;
        frameState_ = FrameState::LengthLow;
        break;
      case FrameState::LengthLow: {
        const uint8_t b = *p++;
        const int high = declaredLength_;
        declaredLength_ = high * 256 + b;
        if (declaredLength_ >= 1 && declaredLength_ <= kMaxFrameLength) {
          count_ = 0;
          // The frame takes the shared buffer over; a line in progress cannot survive it
          // and must not be continued on top of payload bytes.
          lineState_ = LineState::LineIdle;
          frameState_ = FrameState::Payload;
        } else if (high == kStart1 && b == kStart2) {
          frameState_ = FrameState::LengthHigh;
        } else if (b == kStart1) {
          frameState_ = FrameState::StartA0;
        } else {
          frameState_ = FrameState::Idle;
          OfferToLine(b, sink);
        }
        break;
      }
      case FrameState::Payload: {
        size_t wanted = static_cast<size_t>(declaredLength_ - count_);
        const size_t available = static_cast<size_t>(end - p);
        if (wanted > available) wanted = available;
        std::memcpy(buffer_ + count_, p, wanted);
        p += wanted;
        count_ += static_cast<int>(wanted);
        if (count_ == declaredLength_) {
          count_ = declaredLength_ - 1;  // index of the last payload byte
          frameState_ = FrameState::ChecksumHigh;
        }
        break;
      }
      case FrameState::ChecksumHigh:
        receivedChecksum_ = *p++;
        frameState_ = FrameState::ChecksumLow;
        break;
      case FrameState::ChecksumLow:
        receivedChecksum_ = receivedChecksum_ * 256 + *p++;
        frameState_ = FrameState::EndB0;
        break;
      case FrameState::EndB0: {
        const uint8_t b = *p++;
        if (b == kEnd1) {
          frameState_ = FrameState::EndB3;
        } else {
          Rescan(b, sink);
        }
        break;
      }
      case FrameState::EndB3:
        EndOfFrame(*p++, sink);
        break;
    }
  }
}

const uint8_t* FrameReceiver::TakeWholeFrame(const uint8_t* p, const uint8_t* end,
                                             FrameSink& sink) {
  if (end - p < 8 || p[0] != kStart1 || p[1] != kStart2) return nullptr;
  const int length = p[2] << 8 | p[3];
  if (length < 1 || length > kMaxFrameLength || end - p < length + 8) return nullptr;
  const uint8_t* const payload = p + 4;
  const uint8_t* const tail = payload + length;
  const int checksum = tail[0] << 8 | tail[1];
  if (tail[2] != kEnd1 || tail[3] != kEnd2 || SumOfBytes(payload, length) != checksum)
    return nullptr;
  // Left as the byte-by-byte machine leaves them after a good frame.
  declaredLength_ = length;
  receivedChecksum_ = checksum;
  count_ = length - 1;
  frameState_ = FrameState::Idle;
  lineState_ = LineState::LineIdle;
  sink.OnFrame(payload, length);
  return tail + 4;
}

void FrameReceiver::EndOfFrame(uint8_t b, FrameSink& sink) {
  if (b == kEnd2) {
    if (SumOfBytes(buffer_, declaredLength_) == receivedChecksum_) {
      frameState_ = FrameState::Idle;
      lineState_ = LineState::LineIdle;
      sink.OnFrame(buffer_, declaredLength_);
      return;
    }
    sink.OnChecksumError();
  }
  Rescan(b, sink);
}

void FrameReceiver::Rescan(uint8_t b, FrameSink& sink) {
  // Rebuilt from what the machine kept: the payload is in the buffer, the rest in the
  // length and checksum fields. The end byte 0xB0 was taken only in EndB3.
  uint8_t taken[kMaxFrameBytes];
  int n = 0;
  taken[n++] = kStart2;
  taken[n++] = static_cast<uint8_t>(declaredLength_ >> 8);
  taken[n++] = static_cast<uint8_t>(declaredLength_);
  std::memcpy(taken + n, buffer_, static_cast<size_t>(declaredLength_));
  n += declaredLength_;
  taken[n++] = static_cast<uint8_t>(receivedChecksum_ >> 8);
  taken[n++] = static_cast<uint8_t>(receivedChecksum_);
  if (frameState_ == FrameState::EndB3) taken[n++] = kEnd1;
  taken[n++] = b;
  // The frame had taken the shared buffer over, so no line is in progress. A frame that
  // fails inside these bytes starts later than this one, so the nesting ends.
  frameState_ = FrameState::Idle;
  lineState_ = LineState::LineIdle;
  Scan(taken, taken + n, sink);
}

const uint8_t* FrameReceiver::CopyLineRun(const uint8_t* p, const uint8_t* end) {
  if (count_ < 1 || count_ >= kMaxLineLength) return p;  // OfferToLine deals with it
  const size_t room = static_cast<size_t>(kMaxLineLength - count_);
  const uint8_t* const stop = static_cast<size_t>(end - p) < room ? end : p + room;
  const uint8_t* q = p;
  while (q < stop && Printable(*q)) ++q;
  const size_t n = static_cast<size_t>(q - p);
  std::memcpy(buffer_ + count_, p, n);
  count_ += static_cast<int>(n);
  // A line that reaches the length limit is dropped, whatever its last byte was.
  if (count_ >= kMaxLineLength) lineState_ = LineState::LineIdle;
  return q;
}

void FrameReceiver::OfferToLine(uint8_t b, FrameSink& sink) {
  switch (lineState_) {
    case LineState::LineIdle:
      if (b == kLineStart) {
        buffer_[0] = b;
        count_ = 1;
        lineState_ = LineState::LineText;
      }
      break;
    case LineState::LineText:
      if (count_ < 1 || count_ >= kMaxLineLength) {  // cannot happen; never write past
        lineState_ = LineState::LineIdle;
        break;
      }
      buffer_[count_++] = b;
      if (count_ >= kMaxLineLength) {
        lineState_ = LineState::LineIdle;
      } else if (Printable(b)) {
        // keep collecting
      } else if (b == kCR) {
        lineState_ = LineState::LineCR;
      } else {
        lineState_ = LineState::LineIdle;
      }
      break;
    case LineState::LineCR:
      lineState_ = LineState::LineIdle;
      if (b == kLF && count_ < kMaxLineLength) {
        buffer_[count_] = b;
        sink.OnLine(buffer_, count_ + 1);
      }
      break;
  }
}
