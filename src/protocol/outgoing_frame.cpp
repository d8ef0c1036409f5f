/*
 * Wraps a payload in a binary frame. The frame has start bytes 0xA0 0xA2, a big-endian length, the
 * payload, a 16-bit sum of the payload bytes and end bytes 0xB0 0xB3. FrameBytes sizes a vector
 * exactly and hands it to BuildFrame.
 */
#include "protocol/outgoing_frame.h"

int BuildFrame(const uint8_t* payload, size_t n, uint8_t* out, size_t outCapacity) {
  if (n > kMaxOutgoingPayload || out == nullptr || outCapacity < n + kFrameOverhead) return 0;
  // A null payload is accepted only with n of 0, which gives an 8-byte frame with zero length and
  // checksum.
  if (payload == nullptr && n != 0) return 0;
  uint16_t sum = 0;
  out[0] = 0xA0;
  out[1] = 0xA2;
  out[2] = static_cast<uint8_t>(n >> 8);
  out[3] = static_cast<uint8_t>(n & 0xFF);
  for (size_t i = 0; i < n; ++i) {
    out[4 + i] = payload[i];
    // The sum wraps at 16 bits. For example, the payload {0x80, 0x81} gives 0x0101, which is sent
    // as 0x01, 0x01.
    sum = static_cast<uint16_t>(sum + payload[i]);
  }
  out[4 + n] = static_cast<uint8_t>(sum >> 8);
  out[5 + n] = static_cast<uint8_t>(sum & 0xFF);
  out[6 + n] = 0xB0;
  out[7 + n] = 0xB3;
  return static_cast<int>(n + kFrameOverhead);
}

std::vector<uint8_t> FrameBytes(const std::vector<uint8_t>& payload) {
  if (payload.size() > kMaxOutgoingPayload) return {};
  std::vector<uint8_t> frame(payload.size() + kFrameOverhead);
  BuildFrame(payload.data(), payload.size(), frame.data(), frame.size());
  return frame;
}
