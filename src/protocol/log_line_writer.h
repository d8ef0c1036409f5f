// Appends printf-identical text to a log line without going through snprintf for every
// integer: the headless decoder formats millions of lines, and integer fields dominate.
// Floating-point conversions keep the C library's rounding (std::to_chars and a
// dedicated "%.10e" print the same text).
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// The text of every number below a thousand: up to three digits and their count.
struct SmallNumberTexts {
  static constexpr unsigned kCount = 1000;
  struct Text {
    char digits[3];
    char count;
  };
  Text texts[kCount];
  constexpr SmallNumberTexts() : texts{} {
    for (unsigned value = 0; value < kCount; ++value) {
      Text& text = texts[value];
      const unsigned count = value >= 100 ? 3 : value >= 10 ? 2 : 1;
      text.count = static_cast<char>(count);
      unsigned rest = value;
      for (unsigned i = count; i-- > 0; rest /= 10) text.digits[i] = static_cast<char>('0' + rest % 10);
    }
  }
};
inline constexpr SmallNumberTexts kSmallNumberTexts{};

class LogLineWriter {
 public:
  // Starts a new line in `out`, keeping its capacity. The text is written through a
  // cursor into the string's storage; `out` holds the line once the writer is gone.
  explicit LogLineWriter(std::string& out) : out_(out), end_(0) {
    if (out_.size() < kInitialRoom)
      out_.resize(out_.capacity() > kInitialRoom ? out_.capacity() : kInitialRoom);
  }
  ~LogLineWriter() { out_.resize(end_); }
  LogLineWriter(const LogLineWriter&) = delete;
  LogLineWriter& operator=(const LogLineWriter&) = delete;

  // Inline, so that the length of a literal is known where it is written.
  LogLineWriter& Text(const char* text) {
    if (text != nullptr) Text(text, std::strlen(text));
    return *this;
  }
  LogLineWriter& Text(const char* text, size_t length) {
    std::memcpy(Room(length), text, length);
    end_ += length;
    return *this;
  }
  LogLineWriter& Char(char c) {
    *Room(1) = c;
    ++end_;
    return *this;
  }

  // "%d" and "%ld".
  LogLineWriter& Int(long long value) {
    if (value >= 0 && value < kSmallCount) return Small(static_cast<unsigned>(value));
    if (value < 0) {
      char* at = Room(21);
      *at = '-';
      end_ += 1 + Digits(at + 1, 0ULL - static_cast<unsigned long long>(value));
    } else {
      end_ += Digits(Room(20), static_cast<unsigned long long>(value));
    }
    return *this;
  }
  // "," then "%d": the separator and a small number in one step.
  LogLineWriter& CommaInt(long long value) {
    if (value < 0 || value >= kSmallCount) return Char(',').Int(value);
    const SmallNumberTexts::Text& text = kSmallNumberTexts.texts[value];
    char* at = Room(1 + sizeof text);
    at[0] = ',';
    std::memcpy(at + 1, text.digits, sizeof text);
    end_ += 1 + static_cast<size_t>(text.count);
    return *this;
  }
  // "%u" and "%lu".
  LogLineWriter& Unsigned(unsigned long long value) {
    if (value < kSmallCount) return Small(static_cast<unsigned>(value));
    end_ += Digits(Room(20), value);
    return *this;
  }
  // "%0<width>d": the sign counts towards the width and the zeros follow it.
  LogLineWriter& ZeroPadded(long long value, int width) {
    if (value >= 0 && value < kSmallCount) {
      Padding('0', width - kSmallNumberTexts.texts[value].count);
      return Small(static_cast<unsigned>(value));
    }
    return Integer(value, FieldFormat{width, 10, true, false, false});
  }
  // "%0<width>x" / "%0<width>X".
  LogLineWriter& Hex(unsigned long long value, int width, bool upper) {
    return Unsigned(value, FieldFormat{width, 16, true, false, upper});
  }
  // "%-0<width>x": left-justified, so padded with spaces on the right.
  LogLineWriter& HexLeft(unsigned long long value, int width) {
    return Unsigned(value, FieldFormat{width, 16, false, true, false});
  }
  // "%*s" over the first `length` characters of a text.
  LogLineWriter& RightAligned(const char* text, size_t length, int width);

  // "%.<precision>f" and "%.<precision>e".
  LogLineWriter& Fixed(double value, int precision);
  LogLineWriter& Scientific(double value, int precision);
  // "%f".
  LogLineWriter& Fixed(double value) { return Fixed(value, 6); }

  // Applies a printf-style format made of literal text and integer conversions
  // (%[-0][width][h|l|ll]{d,i,u,x,X} and %%) to 32-bit parameters, as a 32-bit program
  // passing the parameters as its variable argument list would print them: signed
  // conversions read a parameter as int32_t, unsigned ones as uint32_t. Conversions
  // beyond `count` read 0; any other conversion is copied as it stands.
  LogLineWriter& Formatted(const char* format, const uint32_t* params, size_t count);

 private:
  struct FieldFormat {
    int width;
    int base;
    bool zeroPad;
    bool leftAlign;
    bool upper;
  };

  LogLineWriter& Integer(long long value, const FieldFormat& field) {
    if (value < 0) {
      return Number(0ULL - static_cast<unsigned long long>(value), true, field);
    }
    return Number(static_cast<unsigned long long>(value), false, field);
  }
  LogLineWriter& Unsigned(unsigned long long value, const FieldFormat& field) {
    return Number(value, false, field);
  }
  LogLineWriter& Number(unsigned long long magnitude, bool negative, const FieldFormat& field);
  LogLineWriter& Float(double value, int precision, std::chars_format form, const char* format);
  void Padding(char c, int count) {
    if (count <= 0) return;
    std::memset(Room(static_cast<size_t>(count)), c, static_cast<size_t>(count));
    end_ += static_cast<size_t>(count);
  }
  // Most fields are samples, angles and counts below a thousand: their text is looked
  // up whole, four bytes written and the length advanced by the digits' count.
  static constexpr unsigned kSmallCount = SmallNumberTexts::kCount;
  LogLineWriter& Small(unsigned value) {
    const SmallNumberTexts::Text& text = kSmallNumberTexts.texts[value];
    std::memcpy(Room(sizeof text), text.digits, sizeof text);
    end_ += static_cast<size_t>(text.count);
    return *this;
  }
  // How many decimal digits `value` has (0 has one): its bit length times log10(2) is
  // one too few at most, which one comparison with a power of ten settles.
  static size_t DecimalCount(unsigned long long value) {
    static constexpr unsigned long long kPowers[20] = {1ULL,
                                                       10ULL,
                                                       100ULL,
                                                       1000ULL,
                                                       10000ULL,
                                                       100000ULL,
                                                       1000000ULL,
                                                       10000000ULL,
                                                       100000000ULL,
                                                       1000000000ULL,
                                                       10000000000ULL,
                                                       100000000000ULL,
                                                       1000000000000ULL,
                                                       10000000000000ULL,
                                                       100000000000000ULL,
                                                       1000000000000000ULL,
                                                       10000000000000000ULL,
                                                       100000000000000000ULL,
                                                       1000000000000000000ULL,
                                                       10000000000000000000ULL};
    const int bits = 64 - __builtin_clzll(value | 1);
    const int guess = bits * 1233 >> 12;  // 1233 / 4096 is just over log10(2)
    return static_cast<size_t>(guess + (value >= kPowers[guess] ? 1 : 0) + (value == 0 ? 1 : 0));
  }
  // Writes the decimal digits of `value` at `at`, two at a time from the right.
  static size_t Digits(char* at, unsigned long long value) {
    const size_t count = DecimalCount(value);
    // Most fields fit 32 bits, whose divisions by 100 are the cheaper multiplications.
    if (value <= 0xFFFFFFFFull)
      WriteDigits(at + count, static_cast<uint32_t>(value));
    else
      WriteDigits(at + count, value);
    return count;
  }
  // Writes the digits of `value` so that they end just before `end`.
  template <typename Unsigned>
  static void WriteDigits(char* end, Unsigned value) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char* p = end;
    while (value >= 100) {
      const char* pair = kPairs + 2 * (value % 100);
      value /= 100;
      *--p = pair[1];
      *--p = pair[0];
    }
    if (value >= 10) {
      *--p = kPairs[2 * value + 1];
      *--p = kPairs[2 * value];
    } else {
      *--p = static_cast<char>('0' + value);
    }
  }
  // Where `length` more characters go; grows the string when they would not fit.
  char* Room(size_t length) {
    if (end_ + length > out_.size()) out_.resize(2 * (end_ + length));
    return &out_[end_];
  }

  static constexpr size_t kInitialRoom = 256;
  std::string& out_;
  size_t end_;  // length of the line so far
};
