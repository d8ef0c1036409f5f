// Writes the capture of the whole-program benchmark (bench/run_speed.sh): the mixed
// receiver output of the synthetic capture with a frame of every message 2 to 31
// between its seconds, the measurement messages 28 to 31 carrying values of the sizes
// a receiver reports. With --binary-only the text lines are left out (the frames stay
// the same). Prints the number of records the receive path finds in it.
//   speed_capture [--binary-only] FILE [MEBIBYTES | KIBIBYTESK]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "protocol/frame_receiver.h"
#include "protocol/outgoing_frame.h"
#include "protocol/synthetic_capture.h"

namespace {

class Payload {
 public:
  explicit Payload(uint8_t id, size_t length) : bytes_(length) { bytes_[0] = id; }
  void U8(size_t at, uint8_t v) { bytes_.at(at) = v; }
  void U32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.at(at + i) = static_cast<uint8_t>(v >> (24 - 8 * i));
  }
  void Float(size_t at, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    U32(at, bits);
  }
  // The low-order word first, as the receiver sends doubles.
  void Double(size_t at, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    U32(at, static_cast<uint32_t>(bits));
    U32(at + 4, static_cast<uint32_t>(bits >> 32));
  }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

void Frame(std::vector<uint8_t>& out, const uint8_t* payload, size_t length) {
  uint8_t frame[255 + kFrameOverhead];
  const int n = BuildFrame(payload, length, frame, sizeof frame);
  if (n > 0) out.insert(out.end(), frame, frame + n);
}

// Frames again what the receiver recovers, dropping the text lines.
class FramesOnly : public FrameSink {
 public:
  explicit FramesOnly(std::vector<uint8_t>& out) : out_(out) {}
  void OnChunk() override {}
  void OnFrame(const uint8_t* payload, int n) override {
    Frame(out_, payload, static_cast<size_t>(n));
  }
  void OnLine(const uint8_t*, int) override {}
  void OnChecksumError() override {}

 private:
  std::vector<uint8_t>& out_;
};

class Writer {
 public:
  Writer(uint32_t seed, bool binaryOnly) : random_(seed), binaryOnly_(binaryOnly) {}

  void AppendSecond(std::vector<uint8_t>& out, uint32_t seed) {
    std::vector<uint8_t> mixed = MakeMixedCapture(2048, seed);
    if (binaryOnly_) {
      FrameReceiver receiver;
      FramesOnly frames(out);
      receiver.Receive(mixed.data(), mixed.size(), frames);
    } else {
      out.insert(out.end(), mixed.begin(), mixed.end());
    }
    for (uint8_t id = 2; id <= 31; ++id) {
      const std::vector<uint8_t> payload = Message(id);
      Frame(out, payload.data(), payload.size());
    }
  }

 private:
  double Uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random_);
  }
  uint8_t Byte() { return static_cast<uint8_t>(random_()); }

  std::vector<uint8_t> Message(uint8_t id) {
    switch (id) {
      case 28: {  // pseudorange, carrier, rates
        Payload p(id, 56);
        p.U8(1, static_cast<uint8_t>(1 + random_() % 32));
        p.U32(2, static_cast<uint32_t>(random_() % 60480000));
        p.Double(7, Uniform(-3e6, 3e6) * 10);
        p.Double(15, Uniform(2.0e7, 2.6e7));
        p.Float(23, static_cast<float>(Uniform(-5000, 5000)));
        p.Double(27, Uniform(-1e9, 1e9));
        for (size_t at = 35; at < 56; ++at) p.U8(at, Byte());
        return p.bytes();
      }
      case 29: {
        Payload p(id, 26);
        for (size_t at = 1; at < 6; ++at) p.U8(at, Byte());
        for (int i = 0; i < 5; ++i) p.Float(6 + 4 * i, static_cast<float>(Uniform(-50, 50)));
        return p.bytes();
      }
      case 30: {  // satellite position, velocity, clock
        Payload p(id, 83);
        p.U8(1, static_cast<uint8_t>(1 + random_() % 32));
        p.Double(2, Uniform(0, 604800));
        for (int i = 0; i < 3; ++i) p.Double(10 + 8 * i, Uniform(-2.6e7, 2.6e7));
        for (int i = 0; i < 3; ++i) p.Double(34 + 8 * i, Uniform(-4000, 4000));
        p.Double(58, Uniform(-1e-3, 1e-3));
        p.Float(66, static_cast<float>(Uniform(-1e-9, 1e-9)));
        p.U8(70, Byte());
        for (int i = 0; i < 3; ++i) p.Float(71 + 4 * i, static_cast<float>(Uniform(0, 30)));
        return p.bytes();
      }
      case 31: {
        Payload p(id, 84);
        for (size_t at = 1; at < 84; ++at) p.U8(at, Byte());
        p.Float(4, static_cast<float>(Uniform(-1e-6, 1e-6)));
        for (int i = 0; i < 3; ++i) p.Double(39 + 8 * i, Uniform(-6.4e6, 6.4e6));
        p.Double(64, Uniform(0, 604800));
        p.Double(75, Uniform(-1e5, 1e5));
        return p.bytes();
      }
      default: {  // whatever the decoders make of the bytes
        Payload p(id, 8 + random_() % 60);
        for (size_t at = 1; at < p.bytes().size(); ++at) p.U8(at, Byte());
        return p.bytes();
      }
    }
  }

  std::mt19937_64 random_;
  bool binaryOnly_;
};

class CountingSink : public FrameSink {
 public:
  void OnChunk() override {}
  void OnFrame(const uint8_t*, int) override { ++records; }
  void OnLine(const uint8_t*, int) override { ++records; }
  void OnChecksumError() override {}
  long long records = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const bool binaryOnly = argc > 1 && std::strcmp(argv[1], "--binary-only") == 0;
  if (binaryOnly) {
    --argc;
    ++argv;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: speed_capture [--binary-only] FILE [MEBIBYTES | KIBIBYTESK]\n");
    return 2;
  }
  // MEBIBYTES, or KiB with a K after the number.
  char* unit = nullptr;
  size_t limit = argc > 2 ? std::strtoul(argv[2], &unit, 10) : 64;
  limit <<= unit && (*unit == 'K' || *unit == 'k') ? 10 : 20;
  std::vector<uint8_t> out;
  out.reserve(limit + 65536);
  Writer writer(2026, binaryOnly);
  for (uint32_t second = 1; out.size() < limit; ++second) writer.AppendSecond(out, second);
  out.resize(limit);  // a cut frame at the end is dropped by the receiver
  FrameReceiver receiver;
  CountingSink counter;
  receiver.Receive(out.data(), out.size(), counter);
  std::FILE* file = std::fopen(argv[1], "wb");
  if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() ||
      std::fclose(file) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::printf("%lld\n", counter.records);
  return 0;
}
