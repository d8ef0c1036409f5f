/*
 * Out-of-line parts of LogLineWriter: padded integer fields, right-aligned text, floating-point
 * conversions and an interpreter for integer-only printf formats. Each appends at end_ through
 * Room, which may move out_'s storage, so pointers are taken from Room just before writing.
 * Formatted routes each conversion through Integer or Unsigned into Number.
 */
#include "protocol/log_line_writer.h"

#include <cstdio>
#include <cstring>

#include "protocol/scientific_format.h"

// Left alignment wins over zero padding, and the sign counts towards the width. For -42 at width
// 5, pad is 5 - 2 - 1 = 2, giving "-0042" when zero-padded and "  -42" otherwise. A negative pad
// writes nothing, so long values are never cut.
LogLineWriter& LogLineWriter::Number(unsigned long long magnitude, bool negative,
                                     const FieldFormat& field) {
  char digits[72];
  size_t count;
  if (field.base == 10 && magnitude < kSmallCount) {
    const SmallNumberTexts::Text& text = kSmallNumberTexts.texts[magnitude];
    std::memcpy(digits, text.digits, sizeof text.digits);
    count = static_cast<size_t>(text.count);
  } else {
    auto result = std::to_chars(digits, digits + sizeof digits, magnitude, field.base);
    count = static_cast<size_t>(result.ptr - digits);
  }
  // to_chars writes letter digits in lowercase, so %X raises them here.
  if (field.upper) {
    for (size_t i = 0; i < count; ++i) {
      if (digits[i] >= 'a' && digits[i] <= 'f') digits[i] = static_cast<char>(digits[i] - 32);
    }
  }
  int pad = field.width - static_cast<int>(count) - (negative ? 1 : 0);
  if (field.leftAlign) {
    if (negative) Char('-');
    Text(digits, count);
    Padding(' ', pad);
  } else if (field.zeroPad) {
    if (negative) Char('-');
    Padding('0', pad);
    Text(digits, count);
  } else {
    Padding(' ', pad);
    if (negative) Char('-');
    Text(digits, count);
  }
  return *this;
}

LogLineWriter& LogLineWriter::RightAligned(const char* text, size_t length, int width) {
  // A text longer than the width gets no padding and is written whole, as with %*s.
  Padding(' ', width - static_cast<int>(length));
  Text(text, length);
  return *this;
}

// Both to_chars and glibc print the exact decimal value rounded to the precision, so
// they agree; snprintf takes the values too long for the room set aside.
LogLineWriter& LogLineWriter::Float(double value, int precision, std::chars_format form,
                                    const char* format) {
  constexpr size_t kRoom = 128;
  char* at = Room(kRoom);
  auto result = std::to_chars(at, at + kRoom, value, form, precision);
  if (result.ec == std::errc()) {
    end_ = static_cast<size_t>(result.ptr - out_.data());
    return *this;
  }
  // Text over 128 characters fails to_chars, for example 1e300 in fixed form. snprintf then
  // measures the length and writes the text plus a terminating NUL. end_ skips the NUL, which the
  // next write or the destructor's resize drops.
  int needed = std::snprintf(nullptr, 0, format, precision, value);
  if (needed <= 0) return *this;
  at = Room(static_cast<size_t>(needed) + 1);
  std::snprintf(at, static_cast<size_t>(needed) + 1, format, precision, value);
  end_ += static_cast<size_t>(needed);
  return *this;
}

LogLineWriter& LogLineWriter::Fixed(double value, int precision) {
  return Float(value, precision, std::chars_format::fixed, "%.*f");
}

LogLineWriter& LogLineWriter::Scientific(double value, int precision) {
  if (precision == 10) {
    end_ += FormatScientific10(value, Room(kScientific10Room));
    return *this;
  }
  return Float(value, precision, std::chars_format::scientific, "%.*e");
}

LogLineWriter& LogLineWriter::Formatted(const char* format, const uint32_t* params, size_t count) {
  if (format == nullptr) return *this;
  size_t next = 0;
  const char* p = format;
  while (*p != '\0') {
    const char* percent = std::strchr(p, '%');
    if (percent == nullptr) {
      Text(p);
      break;
    }
    Text(p, static_cast<size_t>(percent - p));
    const char* q = percent + 1;
    if (*q == '%') {
      Char('%');
      p = q + 1;
      continue;
    }
    FieldFormat field{0, 10, false, false, false};
    // Flags may repeat in any order. The width stops growing once it reaches 1000, so it never
    // exceeds 9999.
    for (; *q == '-' || *q == '0'; ++q) {
      if (*q == '-') field.leftAlign = true;
      if (*q == '0') field.zeroPad = true;
    }
    while (*q >= '0' && *q <= '9') {
      if (field.width < 1000) field.width = field.width * 10 + (*q - '0');
      ++q;
    }
    while (*q == 'l' || *q == 'h') ++q;
    char conversion = *q;
    if (conversion != 'd' && conversion != 'i' && conversion != 'u' && conversion != 'x' &&
        conversion != 'X') {
      // Not an integer conversion: keep the text rather than guess at an argument.
      size_t span = static_cast<size_t>(q - percent) + (conversion != '\0' ? 1 : 0);
      // The copy runs through the conversion character and takes no parameter: "%5.2f" copies
      // "%5." and then "2f" as literal text. At the end of the format the copy stops before the
      // terminator.
      Text(percent, span);
      p = percent + span;
      continue;
    }
    // Conversions past the parameters still advance next and print 0. "%02ld" with 7 gives "07"
    // because l is skipped. %d reads 0xFFFFFFFF as -1, and %u reads it as 4294967295.
    uint32_t raw = next < count && params != nullptr ? params[next] : 0;
    ++next;
    if (conversion == 'd' || conversion == 'i') {
      Integer(static_cast<int32_t>(raw), field);
    } else {
      field.base = conversion == 'u' ? 10 : 16;
      field.upper = conversion == 'X';
      Unsigned(raw, field);
    }
    p = q + 1;
  }
  return *this;
}
