#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while (seconds per
# target as the first argument, 30 by default). Every sanitizer report is fatal; a
# target that fails has its whole report printed, and the script then exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
source scripts/ccache-env.sh
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-fuzz -G Ninja "${launcher[@]}" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" -DCORVANE_FUZZ=ON -DCORVANE_GUI=OFF -DCORVANE_TESTS=OFF \
  -DCORVANE_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j"$(nproc)"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export ASAN_OPTIONS="halt_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
failed=()
for target in build-fuzz/bin/fuzz_*; do
  name=$(basename "$target")
  corpus="build-fuzz/corpus/$name"
  output="build-fuzz/$name.out"
  mkdir -p "$corpus"
  echo "fuzzing $name for ${seconds}s"
  if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 "$corpus" >"$output" 2>&1; then
    tail -n 5 "$output"
    echo "$name: no crash"
  else
    cat "$output"
    echo "$name: FAILED (report above, output in $output)"
    failed+=("$name")
  fi
done
if ((${#failed[@]})); then
  echo "failed: ${failed[*]}"
  exit 1
fi
