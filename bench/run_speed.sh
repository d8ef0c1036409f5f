#!/bin/sh
# Whole-program speed, measured in one run beside its references:
#  1. the desktop program, offscreen, all eight views, replaying at "As fast as
#     possible" the first DESKTOP_MEBIBYTES of the mixed capture, then a capture of the
#     same frames without the text lines: records per second and peak resident memory;
#  2. corvane-log --all against xxd on the whole mixed capture: CPU time (user +
#     system), best of five each, and how many times xxd's speed the decoder reaches.
# Usage: bench/run_speed.sh [BUILD_DIR] [MEBIBYTES] [DESKTOP_MEBIBYTES]
#        (defaults: build, 64, 8; a size with a K after it is in KiB)
# The build needs the targets corvane, corvane-log and speed_capture.
set -eu

build=${1:-build}
mebibytes=${2:-64}
desktop_mebibytes=${3:-8}
bin=$(cd "$build/bin" 2>/dev/null && pwd) || {
  echo "run_speed.sh: no $build/bin; build first" >&2
  exit 1
}
for program in corvane corvane-log speed_capture; do
  if [ ! -x "$bin/$program" ]; then
    echo "run_speed.sh: $bin/$program is missing; build it first" >&2
    exit 1
  fi
done
if [ ! -x /usr/bin/time ] || ! command -v xxd >/dev/null; then
  echo "run_speed.sh: needs /usr/bin/time and xxd" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-speed-XXXXXX")
trap 'rm -rf "$work"' EXIT
capture=$work/capture.bin

records=$("$bin/speed_capture" "$capture" "$mebibytes")
echo "capture: $mebibytes MiB, $records records (binary messages 2-31 and 255, NMEA lines)"

# 1. The desktop program.
size_text() {
  case $1 in *[Kk]) echo "${1%?} KiB" ;; *) echo "$1 MiB" ;; esac
}
desktop() {  # CAPTURE RECORDS LABEL
  cat > "$work/corvane.ini" <<INI
[Data Sources]
DataSource=1
MeasSource=0
MeasBFileType=Binary
MeasBFileName=$1
[File Data]
Replay Speed=0
INI
  (cd "$work" && QT_QPA_PLATFORM=offscreen /usr/bin/time -v -o "$work/gui.time" \
    "$bin/corvane" --profile "$work/corvane.ini" --time-replay \
    --view 0,1,2,3,4,5,6,7 > "$work/gui.out") || {
    echo "run_speed.sh: the desktop program failed" >&2
    cat "$work/gui.out" >&2
    exit 1
  }
  seconds=$(sed -n 's/^replay ended after \([0-9.]*\) s .*$/\1/p' "$work/gui.out")
  cpu=$(sed -n 's/^replay ended after .* s (\([0-9.]*\) s CPU)$/\1/p' "$work/gui.out")
  peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/gui.time")
  awk -v r="$2" -v s="$seconds" -v c="$cpu" -v k="$peak" -v what="$3" 'BEGIN {
    printf "desktop program, all eight views, as fast as possible, %s: %d records in %.3f s (%.3f s CPU): %.0f records/s (%.0f per CPU second), peak RSS %.1f MB\n",
           what, r, s, c, r / s, r / c, k / 1024 }'
}
# The same generator cut shorter: the start of the mixed capture.
desktop_records=$("$bin/speed_capture" "$work/desktop.bin" "$desktop_mebibytes")
desktop "$work/desktop.bin" "$desktop_records" "mixed, $(size_text "$desktop_mebibytes")"
binary_records=$("$bin/speed_capture" --binary-only "$work/binary.bin" "$desktop_mebibytes")
desktop "$work/binary.bin" "$binary_records" "binary only, $(size_text "$desktop_mebibytes")"

# 2. The decoder against xxd: CPU seconds, best of five.
best_cpu() {
  best=""
  for run in 1 2 3 4 5; do
    /usr/bin/time -f "%U %S" -o "$work/cpu" "$@" > /dev/null
    cpu=$(awk '{ printf "%.3f", $1 + $2 }' "$work/cpu")
    best=$(awk -v a="$cpu" -v b="$best" 'BEGIN { print (b == "" || a < b) ? a : b }')
  done
  echo "$best"
}
log_cpu=$(best_cpu "$bin/corvane-log" --all "$capture")
xxd_cpu=$(best_cpu xxd "$capture")
awk -v l="$log_cpu" -v x="$xxd_cpu" 'BEGIN {
  printf "corvane-log --all: %.3f s CPU, xxd: %.3f s CPU (best of five): %.2fx xxd'"'"'s speed\n",
         l, x, (l > 0 ? x / l : 0) }'
