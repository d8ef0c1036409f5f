// "%.10e" without the C library's general conversion: the ephemeris and measurement
// lines of the log print tens of such fields each. The text is byte for byte what
// snprintf prints; values whose rounding the fast path cannot decide go to snprintf.
#pragma once

#include <cstddef>

// Longest text: sign, 1 digit, point, 10 digits, 'e', sign, 3 exponent digits.
constexpr size_t kScientific10Room = 24;

// Writes `value` as snprintf("%.10e") does, without a terminating zero, at `out`
// (kScientific10Room bytes at least). Returns the number of characters written.
size_t FormatScientific10(double value, char* out);
