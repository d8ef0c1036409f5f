// "%.10e" as the log writes it: the dedicated formatter against snprintf and the
// general std::to_chars, on values of the sizes measurement messages carry and on
// arbitrary bit patterns.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "protocol/scientific_format.h"

namespace {

// Kind 0 gives 4200 values: 700 uniform draws within plus or minus each of six scales. Any other
// kind gives 4096 random 64-bit patterns, which can include NaNs, infinities and subnormals. Both
// sets are built once with fixed seeds.
const std::vector<double>& Values(int kind) {
  static const std::vector<double> measured = [] {
    std::mt19937_64 random(5);
    std::vector<double> v;
    for (double scale : {1e-9, 1e-3, 1.0, 4000.0, 2.6e7, 1e9}) {
      std::uniform_real_distribution<double> d(-scale, scale);
      for (int i = 0; i < 700; ++i) v.push_back(d(random));
    }
    return v;
  }();
  static const std::vector<double> anyBits = [] {
    std::mt19937_64 random(6);
    std::vector<double> v;
    while (v.size() < 4096) {
      uint64_t bits = random();
      double d;
      // memcpy turns the random bits into a double without breaking aliasing rules.
      std::memcpy(&d, &bits, sizeof d);
      v.push_back(d);
    }
    return v;
  }();
  return kind == 0 ? measured : anyBits;
}

template <typename Format>
void Run(benchmark::State& state, Format format) {
  const std::vector<double>& values = Values(static_cast<int>(state.range(0)));
  // All three formatters write into this one 64-byte buffer.
  char text[64];
  size_t i = 0;
  for (auto _ : state) {
    size_t n = format(values[i], text);
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(n);
    // Steps cyclically through the value set, one value per iteration.
    if (++i == values.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  // One item is counted per formatted value.
  state.SetLabel(state.range(0) == 0 ? "measurement values" : "any bit pattern");
}

void BM_Scientific10Dedicated(benchmark::State& state) {
  Run(state, [](double v, char* out) { return FormatScientific10(v, out); });
}
void BM_Scientific10Snprintf(benchmark::State& state) {
  Run(state,
      [](double v, char* out) { return static_cast<size_t>(std::snprintf(out, 64, "%.10e", v)); });
}
void BM_Scientific10ToChars(benchmark::State& state) {
  Run(state, [](double v, char* out) {
    // The length is the distance from the start of the buffer to the returned end pointer.
    // to_chars adds no terminating null.
    return static_cast<size_t>(
        std::to_chars(out, out + 64, v, std::chars_format::scientific, 10).ptr - out);
  });
}
// Each formatter runs on both value sets: 0 for measurement values and 1 for arbitrary bit
// patterns.
BENCHMARK(BM_Scientific10Dedicated)->Arg(0)->Arg(1);
BENCHMARK(BM_Scientific10Snprintf)->Arg(0)->Arg(1);
BENCHMARK(BM_Scientific10ToChars)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
