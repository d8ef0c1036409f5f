#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the benchmarks, the fuzz targets and
# the clang sanitizer run (libclang-rt-14-dev holds its runtimes) need, and the fonts the
# program asks for by name (Liberation Sans and Mono, metric-compatible with the families
# its layouts were made with). Safe to run again.
set -euo pipefail
packages=(cmake ninja-build g++ qt6-base-dev libgl-dev libgtest-dev libgmock-dev libbenchmark-dev
          clang libfuzzer-14-dev libclang-rt-14-dev xxd binutils srecord gpsbabel ccache
          fonts-liberation2 dpkg-dev desktop-file-utils man-db groff-base)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
