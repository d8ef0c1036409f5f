#!/usr/bin/env bash
# Builds the program and runs it on its embedded default: random receiver data with
# the signal, sky plot, map and navigation views open side by side and the data
# flowing at once, from a fresh demo profile of its own each run
# (build/demo-profile.ini; the user's settings stay untouched).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/configure.sh
source scripts/ccache-env.sh
# Only the programs it runs; the test command builds the rest in the same folder.
cmake --build build -j"$(nproc)" --target corvane corvane-log
profile=build/demo-profile.ini
# Rewritten every run: no window size or view placement is left over from the last one.
printf '[Data Sources]\nDataSource=0\n[Main]\nOpenViews=11110000\n' > "$profile"
if [ -x build/bin/corvane ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec build/bin/corvane --profile "$profile" --open "$@"
fi
if [ -x build/bin/corvane ]; then
  echo "No display found: decoding the demo capture headless instead." >&2
fi
exec build/bin/corvane-log --all tests/data/demo.bin
