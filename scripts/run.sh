#!/usr/bin/env bash
# Builds the program and runs it on its embedded default.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j"$(nproc)"
if [ -x build/bin/corvane ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec build/bin/corvane "$@"
fi
if [ -x build/bin/corvane ]; then
  echo "No display found: decoding the demo capture headless instead." >&2
fi
exec build/bin/corvane-log --all tests/data/demo.bin
