#!/usr/bin/env bash
# Configures build/ the one way both set-up commands share, so that running one after
# the other rebuilds nothing. ccache, when installed, serves any clone of the repo.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build -G Ninja -DCORVANE_WERROR=ON "${launcher[@]}" "$@" >/dev/null
