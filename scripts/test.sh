#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
# Includes that climb a layer fail before anything is built.
bash scripts/check-layers.sh
bash scripts/setup.sh
bash scripts/configure.sh
source scripts/ccache-env.sh
cmake --build build -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)"
