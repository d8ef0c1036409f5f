// Compares the log's "%.10e" formatter with snprintf on any bit pattern of a double.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "protocol/scientific_format.h"

// Walks the input in whole eight-byte steps, so trailing bytes too few for a double are ignored
// and inputs under eight bytes compare nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (size_t at = 0; at + sizeof(double) <= size; at += sizeof(double)) {
    double value;
    std::memcpy(&value, data + at, sizeof value);
    char fast[kScientific10Room + 1];
    size_t n = FormatScientific10(value, fast);
    char expected[64];
    int m = std::snprintf(expected, sizeof expected, "%.10e", value);
    // Any of three things aborts: output longer than the stated room, a length unlike the one
    // snprintf reports, or a differing character within that length.
    if (n > kScientific10Room || static_cast<size_t>(m) != n ||
        std::memcmp(fast, expected, n) != 0) {
      std::fprintf(stderr, "mismatch: %.*s against %s\n", static_cast<int>(n), fast, expected);
      std::abort();
    }
  }
  return 0;
}
