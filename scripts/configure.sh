#!/usr/bin/env bash
# Configures build/ the one way both set-up commands share, so that running one after
# the other rebuilds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ccache-env.sh
cmake -S . -B build -G Ninja -DCORVANE_WERROR=ON "${launcher[@]}" "$@" >/dev/null
