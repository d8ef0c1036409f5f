#!/usr/bin/env bash
# Fails on any #include "layer/..." in src/ or tools/ that climbs a layer. The build's
# per-layer libraries catch calls that climb; this catches the includes that compile
# anyway because every layer shares the include directory src/.
#
# Layers from the bottom up; the tools beside the application may use every layer
# below the application, but not the application or each other.
set -euo pipefail
cd "$(dirname "$0")/.."

rank_of() {
  case "$1" in
    platform) echo 1 ;;
    protocol) echo 2 ;;
    document) echo 3 ;;
    feeds) echo 4 ;;
    upload) echo 5 ;;
    views) echo 6 ;;
    app | cli | sim) echo 7 ;;
    *) echo 0 ;;
  esac
}

# The layer of a file: its folder under src/, or "sim" for the simulator.
layer_of() {
  case "$1" in
    src/*) local rest=${1#src/} && echo "${rest%%/*}" ;;
    tools/sim/*) echo sim ;;
    *) echo tool ;;
  esac
}

failures=0
while IFS=: read -r file line text; do
  from=$(layer_of "$file")
  to=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$text")
  [[ "$from" == "$to" ]] && continue
  from_rank=$(rank_of "$from")
  # Any other folder under tools/ is a tool beside the application.
  ((from_rank == 0)) && from_rank=7
  to_rank=$(rank_of "$to")
  # Folders that are not layers (test support and the like) are not checked.
  ((to_rank == 0)) && continue
  if ((to_rank >= from_rank)); then
    echo "$file:$line: $from includes $to, which is not below it: ${text#"${text%%[![:space:]]*}"}" >&2
    failures=$((failures + 1))
  fi
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' src tools || true)

if ((failures > 0)); then
  echo "check-layers: $failures include(s) climb a layer" >&2
  exit 1
fi
echo "check-layers: every include points down"
