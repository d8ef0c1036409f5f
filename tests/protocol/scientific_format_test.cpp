/*
 * Compares FormatScientific10 with snprintf "%.10e" over families of doubles chosen to reach the
 * hard cases: specials, subnormals, rounding carries into the next power of ten, binary ties,
 * decimal near-ties, random bit patterns and magnitudes the log writes. Each family is built on
 * demand by its function, and each value is tried with both signs. A second test checks the exact
 * text of edge values and that the writer never goes past kScientific10Room.
 */
#include "protocol/scientific_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// FormatScientific10 returns the number of characters written, and the string is built from that
// count, so no terminator is needed.
std::string Fast(double v) {
  char text[kScientific10Room];
  return std::string(text, FormatScientific10(v, text));
}

std::string Printf(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10e", v);
  return text;
}

// memcpy reinterprets the bits without breaking aliasing rules.
double FromBits(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

double Parse(const std::string& text) {
  return std::strtod(text.c_str(), nullptr);
}

// Each value, its negation and its neighbours a few units in the last place away.
void AddAround(std::vector<double>& values, double v, int ulps) {
  // nextafter moves one unit in the last place per step, so each call adds 2 * ulps + 1 values.
  double up = v, down = v;
  values.push_back(v);
  for (int i = 0; i < ulps; ++i) {
    up = std::nextafter(up, INFINITY);
    down = std::nextafter(down, -INFINITY);
    values.push_back(up);
    values.push_back(down);
  }
}

struct Family {
  const char* name;
  std::vector<double> (*make)();
};

const Family kFamilies[] = {
    {"specials",
     [] {
       return std::vector<double>{0.0,
                                  -0.0,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  -std::numeric_limits<double>::quiet_NaN(),
                                  DBL_MAX,
                                  DBL_MIN,
                                  DBL_TRUE_MIN,
                                  DBL_EPSILON,
                                  1.0};
     }},
    {"subnormals",
     [] {
       std::vector<double> v;
       std::mt19937_64 random(7);
       // Patterns 1 to 4095 are the smallest subnormals. The mask keeps only the 52 fraction bits,
       // clearing sign and exponent, so every random draw is a subnormal or zero.
       for (uint64_t m = 1; m < 4096; ++m) v.push_back(FromBits(m));
       for (int i = 0; i < 20000; ++i) v.push_back(FromBits(random() & 0x000F'FFFF'FFFF'FFFFULL));
       AddAround(v, DBL_MIN, 50);
       return v;
     }},
    {"powers of ten and their neighbours",
     [] {
       std::vector<double> v;
       // strtod gives the nearest double to each power of ten, from the subnormal range up to near
       // DBL_MAX.
       for (int k = -323; k <= 308; ++k) AddAround(v, Parse("1e" + std::to_string(k)), 20);
       return v;
     }},
    {"just below the next power of ten after rounding",
     [] {
       std::vector<double> v;
       for (int k = -313; k <= 308; ++k) {
         // 9.99999999995 lies exactly halfway at the eleventh significant digit, so its neighbours
         // round either to 9.9999999999 or up to 1.0000000000 with the exponent increased by one.
         AddAround(v, Parse("9.99999999995e" + std::to_string(k)), 20);
         AddAround(v, Parse("9.9999999999e" + std::to_string(k)), 3);
       }
       return v;
     }},
    {"exact ties",
     [] {
       std::vector<double> v;
       std::mt19937_64 random(11);
       // Twelve to sixteen significant digits ending in 5 and zeros, all exact in binary.
       for (int i = 0; i < 5000; ++i) {
         // eleven has eleven digits. Appending 5 puts a decimal tie at the twelfth digit, and each
         // multiplication by ten shifts it one place further.
         uint64_t eleven = 10'000'000'000ULL + random() % 90'000'000'000ULL;
         uint64_t tie = eleven * 10 + 5;
         for (int zeros = 0; zeros <= 4; ++zeros, tie *= 10) v.push_back(static_cast<double>(tie));
         // Adding 0.5 to an eleven-digit integer makes a tie that rounds at the last printed
         // digit.
         v.push_back(static_cast<double>(eleven) + 0.5);
       }
       for (int e = -1074; e <= 1023; ++e) v.push_back(std::ldexp(1.0, e));  // 2^-16 ends in a tie
       return v;
     }},
    {"decimal near-ties",
     [] {
       std::vector<double> v;
       std::mt19937_64 random(13);
       for (int i = 0; i < 20000; ++i) {
         char text[64];
         // The text is a twelve-digit integer ending in 5 times a power of ten. Its decimal value
         // is a tie, but strtod rounds it to a nearby double, so the formatter must round by the
         // exact binary value.
         int exponent = static_cast<int>(random() % 630) - 320;
         unsigned long long digits = 10'000'000'000ULL + random() % 90'000'000'000ULL;
         std::snprintf(text, sizeof text, "%llu5e%d", digits, exponent);
         AddAround(v, Parse(text), 2);
       }
       return v;
     }},
    {"random bit patterns",
     [] {
       std::vector<double> v;
       std::mt19937_64 random(17);
       // Raw 64-bit patterns include NaNs, infinities and subnormals at random.
       for (int i = 0; i < 200000; ++i) v.push_back(FromBits(random()));
       return v;
     }},
    {"values the log meets",
     [] {
       std::vector<double> v;
       std::mt19937_64 random(19);
       std::uniform_real_distribution<double> unit(-1.0, 1.0);
       for (double scale : {1e-12, 1e-9, 1e-6, 1e-3, 1.0, 5153.7, 2.6e7, 1e9}) {
         for (int i = 0; i < 10000; ++i) v.push_back(unit(random) * scale);
       }
       // Integer division by 1000.0 gives every thousandth from -5 to 5.
       for (int32_t i = -5000; i <= 5000; ++i) v.push_back(i / 1000.0);
       return v;
     }},
};

TEST(ScientificFormat, MatchesPrintfOverEveryFamily) {
  for (const Family& family : kFamilies) {
    size_t checked = 0;
    for (double value : family.make()) {
      for (double v : {value, -value}) {
        // ASSERT stops at the first mismatch. The lambda prints the bit pattern in hex so the
        // failing double can be rebuilt exactly.
        ASSERT_EQ(Fast(v), Printf(v)) << family.name << ": bits " << std::hex << [&] {
          uint64_t bits;
          std::memcpy(&bits, &v, sizeof bits);
          return bits;
        }();
        ++checked;
      }
    }
    // Guards against a family that produces no values and so would pass without checking anything.
    EXPECT_GT(checked, 0u) << family.name;
  }
}

// The buffer is one byte larger than the room and filled with '#'. That last byte must survive, so
// nothing, not even a terminating zero, is written past kScientific10Room.
TEST(ScientificFormat, WritesNoMoreThanItsRoom) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {-DBL_TRUE_MIN, "-4.9406564584e-324"},
      {-DBL_MAX, "-1.7976931349e+308"},
      {-0.0, "-0.0000000000e+00"},
      {100000000005.0, "1.0000000000e+11"},  // a tie goes to the even digit
      {100000000015.0, "1.0000000002e+11"},
      {9.99999999995e-5, "9.9999999999e-05"},  // below the tie in binary
  };
  for (const Case& c : cases) {
    char text[kScientific10Room + 1];
    std::memset(text, '#', sizeof text);
    size_t n = FormatScientific10(c.value, text);
    EXPECT_EQ(std::string(text, n), c.text);
    EXPECT_LE(n, kScientific10Room);
    EXPECT_EQ(text[kScientific10Room], '#');
  }
}

}  // namespace
