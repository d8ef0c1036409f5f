#include "protocol/scientific_format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

// The error bound below counts roundings of a 64-bit significand.
static_assert(std::numeric_limits<long double>::digits >= 64,
              "the fast path needs an extended long double");

namespace {

constexpr int kSmallSteps = 27;  // 10^27 = 2^27 * 5^27 and 5^27 < 2^64: exact
constexpr int kPowers = 351;     // 10^350 covers the smallest subnormal

// 10^k for 0 <= k < kPowers: 10^(27a + b) as 10^27 raised step by step to the a-th
// power, times the exact 10^b, so within 14 roundings, 2^-60 relative.
class PowersOfTen {
 public:
  PowersOfTen() {
    long double small[kSmallSteps];
    small[0] = 1.0L;
    for (int i = 1; i < kSmallSteps; ++i) small[i] = small[i - 1] * 10.0L;
    const long double step = small[kSmallSteps - 1] * 10.0L;
    long double large = 1.0L;
    for (int k = 0; k < kPowers; ++k) {
      if (k > 0 && k % kSmallSteps == 0) large *= step;
      power_[k] = large * small[k % kSmallSteps];
    }
  }
  long double operator[](int k) const { return power_[k]; }

 private:
  long double power_[kPowers];
};

const PowersOfTen kPowersOfTen;

// |value| * 10^k with at most 15 roundings in all: the relative error stays under
// 2^-59, so under 2^-22 absolute on a result below 2^37.
long double Scaled(long double magnitude, int k) {
  return k >= 0 ? magnitude * kPowersOfTen[k] : magnitude / kPowersOfTen[-k];
}

// A fraction this close to one half may round either way given the error above.
constexpr long double kUndecided = 1.0L / (1 << 20);

constexpr long double kLow = 1e10L;  // 11 significant digits
constexpr long double kHigh = 1e11L;
constexpr uint64_t kLowDigits = 10'000'000'000ULL;
constexpr uint64_t kHighDigits = 100'000'000'000ULL;

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void Pair(uint32_t value, char* out) {
  std::memcpy(out, kPairs + 2 * value, 2);
}

size_t Special(double value, char* out) {
  const bool negative = std::signbit(value);
  const char* text = std::isnan(value) ? "nan" : "inf";
  size_t n = 0;
  if (negative) out[n++] = '-';
  std::memcpy(out + n, text, 3);
  return n + 3;
}

size_t Library(double value, char* out) {
  char text[kScientific10Room + 8];
  int n = std::snprintf(text, sizeof text, "%.10e", value);
  if (n < 0) return 0;
  size_t length =
      static_cast<size_t>(n) < kScientific10Room ? static_cast<size_t>(n) : kScientific10Room;
  std::memcpy(out, text, length);
  return length;
}

// Eleven digits, a point after the first: "d.dddddddddd".
void Digits(uint64_t digits, char* out) {
  const uint64_t first = digits / kLowDigits;
  const uint64_t rest = digits % kLowDigits;
  out[0] = static_cast<char>('0' + first);
  out[1] = '.';
  Pair(static_cast<uint32_t>(rest / 100'000'000), out + 2);
  uint32_t low = static_cast<uint32_t>(rest % 100'000'000);
  for (int at = 10; at >= 4; at -= 2, low /= 100) Pair(low % 100, out + at);
}

size_t Exponent(int exponent, char* out) {
  size_t n = 0;
  out[n++] = 'e';
  out[n++] = exponent < 0 ? '-' : '+';
  uint32_t magnitude = static_cast<uint32_t>(exponent < 0 ? -exponent : exponent);
  if (magnitude >= 100) {
    out[n++] = static_cast<char>('0' + magnitude / 100);
    magnitude %= 100;
  }
  Pair(magnitude, out + n);
  return n + 2;
}

// The integer nearest to `scaled` (below 2^37) and the distance to it, without the
// C library: adding 2^63 leaves no fraction bits in a 64-bit significand.
uint64_t Nearest(long double scaled, long double& distance) {
  const long double shifted = scaled + 0x1p63L;
  distance = scaled - (shifted - 0x1p63L);
  return static_cast<uint64_t>(shifted - 0x1p63L);
}

}  // namespace

size_t FormatScientific10(double value, char* out) {
  if (!std::isfinite(value)) return Special(value, out);
  size_t n = 0;
  if (std::signbit(value)) out[n++] = '-';
  if (value == 0.0) {
    std::memcpy(out + n, "0.0000000000e+00", 16);
    return n + 16;
  }
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>(bits >> 52 & 0x7FF);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  // floor(log2 |value|), subnormals included (their fraction is not zero).
  const int binaryExponent = biased == 0 ? -1074 + 63 - __builtin_clzll(fraction) : biased - 1023;
  // floor(binaryExponent * log10(2)): floor(log10 |value|) or one below it.
  int exponent = (binaryExponent * 78913) >> 18;
  const long double magnitude = std::fabs(static_cast<long double>(value));
  long double scaled = 0;
  bool settled = false;
  for (int tries = 0; tries < 3 && !settled; ++tries) {
    const int k = 10 - exponent;
    if (k >= kPowers || -k >= kPowers) break;
    scaled = Scaled(magnitude, k);
    if (scaled < kLow)
      --exponent;
    else if (scaled >= kHigh)
      ++exponent;
    else
      settled = true;
  }
  if (!settled) return Library(value, out);
  long double distance = 0;
  uint64_t digits = Nearest(scaled, distance);
  if (std::fabs(std::fabs(distance) - 0.5L) < kUndecided) return Library(value, out);
  if (digits == kHighDigits) {
    digits = kLowDigits;
    ++exponent;
  }
  Digits(digits, out + n);
  n += 12;
  return n + Exponent(exponent, out + n);
}
