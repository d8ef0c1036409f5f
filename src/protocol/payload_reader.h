// Bounds-safe big-endian reads over one received payload. A read that runs past the
// end of the payload sees zero bytes, so a short message decodes with zeros instead
// of whatever happened to lie beyond it.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

class PayloadReader {
 public:
  PayloadReader(const uint8_t* payload, int length)
      : data_(payload), length_(payload != nullptr && length > 0 ? length : 0) {}

  int Length() const { return length_; }

  uint8_t U8(int offset) const {
    return offset >= 0 && offset < length_ ? data_[offset] : uint8_t{0};
  }
  int8_t S8(int offset) const { return static_cast<int8_t>(U8(offset)); }

  uint16_t U16(int offset) const {
    if (offset >= 0 && offset + 2 <= length_) {
      return static_cast<uint16_t>((data_[offset] << 8) | data_[offset + 1]);
    }
    return static_cast<uint16_t>((U8(offset) << 8) | U8(offset + 1));
  }
  int16_t S16(int offset) const { return static_cast<int16_t>(U16(offset)); }

  uint32_t U32(int offset) const {
    if (offset >= 0 && offset + 4 <= length_) {
      const uint8_t* p = data_ + offset;
      return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    }
    return (uint32_t{U8(offset)} << 24) | (uint32_t{U8(offset + 1)} << 16) |
           (uint32_t{U8(offset + 2)} << 8) | U8(offset + 3);
  }
  int32_t S32(int offset) const { return static_cast<int32_t>(U32(offset)); }

  float Float(int offset) const {
    const uint32_t bits = U32(offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  // The receiver sends the word with the low-order half of the IEEE double first.
  double Double(int offset) const {
    const uint64_t bits = (uint64_t{U32(offset + 4)} << 32) | U32(offset);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

 private:
  const uint8_t* data_;
  int length_;
};

// Zeros a whole section, padding included, so that cleared sections compare equal
// byte for byte.
template <typename Section>
void ClearSection(Section& section) {
  static_assert(std::is_trivially_copyable<Section>::value, "sections are plain data");
  std::memset(&section, 0, sizeof section);
}
