// Appends printf-identical text to a log line without going through snprintf for every
// integer: the headless decoder formats millions of lines, and integer fields dominate.
// Floating-point conversions keep the C library's (or std::to_chars') rounding.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

class LogLineWriter {
 public:
  // Starts a new line in `out`, keeping its capacity.
  explicit LogLineWriter(std::string& out) : out_(out) { out_.clear(); }

  LogLineWriter& Text(const char* text);
  LogLineWriter& Text(const char* text, size_t length) {
    out_.append(text, length);
    return *this;
  }
  LogLineWriter& Char(char c) {
    out_.push_back(c);
    return *this;
  }

  // "%d" and "%ld".
  LogLineWriter& Int(long long value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, result.ptr);
    return *this;
  }
  // "%u" and "%lu".
  LogLineWriter& Unsigned(unsigned long long value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, result.ptr);
    return *this;
  }
  // "%0<width>d": the sign counts towards the width and the zeros follow it.
  LogLineWriter& ZeroPadded(long long value, int width) {
    return Integer(value, Spec{width, 10, true, false, false});
  }
  // "%0<width>x" / "%0<width>X".
  LogLineWriter& Hex(unsigned long long value, int width, bool upper) {
    return Unsigned(value, Spec{width, 16, true, false, upper});
  }
  // "%-0<width>x": left-justified, so padded with spaces on the right.
  LogLineWriter& HexLeft(unsigned long long value, int width) {
    return Unsigned(value, Spec{width, 16, false, true, false});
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
  struct Spec {
    int width;
    int base;
    bool zeroPad;
    bool leftAlign;
    bool upper;
  };

  LogLineWriter& Integer(long long value, const Spec& spec) {
    if (value < 0) {
      return Number(0ULL - static_cast<unsigned long long>(value), true, spec);
    }
    return Number(static_cast<unsigned long long>(value), false, spec);
  }
  LogLineWriter& Unsigned(unsigned long long value, const Spec& spec) {
    return Number(value, false, spec);
  }
  LogLineWriter& Number(unsigned long long magnitude, bool negative, const Spec& spec);
  void Padding(char c, int count) {
    if (count > 0) out_.append(static_cast<size_t>(count), c);
  }

  std::string& out_;
};
