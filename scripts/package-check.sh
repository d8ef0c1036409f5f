#!/usr/bin/env bash
# Builds the .deb from an existing build folder, unpacks it into a scratch root and
# checks that the installed programs run from there: help texts, a headless screenshot
# that finds the installed map, the menu entry, the icon and the man pages.
#   scripts/package-check.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
[ -f "$build/CPackConfig.cmake" ] || { echo "package-check: $build is not a configured build folder" >&2; exit 2; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "package-check: FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --build "$build" -j"$(nproc)" --target corvane corvane-log corvane-sim >/dev/null

# The package and what it says about itself.
(cd "$build" && cpack -G DEB -B "$tmp/pkg" >"$tmp/cpack.log") || { cat "$tmp/cpack.log" >&2; exit 1; }
debs=("$tmp"/pkg/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "package-check: expected one .deb, found: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
depends=$(dpkg-deb -f "$deb" Depends)
echo "package: $(basename "$deb")"
echo "Depends: $depends"
# Package names only; newer releases append a suffix such as t64.
depnames=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends" | sed 's/ *|.*//')
for lib in libc6 libstdc++6 libqt6widgets6 libqt6gui6 libqt6core6; do
  grep -Eq "^${lib//+/\\+}(t64)?$" <<<"$depnames" || fail "Depends lacks $lib"
done
dpkg-deb -c "$deb" | awk '{print $NF}' >"$tmp/contents"
for f in ./usr/bin/corvane ./usr/bin/corvane-log ./usr/bin/corvane-sim \
         ./usr/share/corvane/ring30.smp ./usr/share/applications/corvane.desktop \
         ./usr/share/icons/hicolor/scalable/apps/corvane.svg \
         ./usr/share/man/man1/corvane.1 ./usr/share/man/man1/corvane-log.1 \
         ./usr/share/man/man1/corvane-sim.1; do
  grep -qxF "$f" "$tmp/contents" || fail "package lacks $f"
done

root="$tmp/root"
dpkg -x "$deb" "$root"
bin="$root/usr/bin"

# Help texts from the installed programs.
declare -A helptext
for prog in corvane-log corvane-sim corvane; do
  if ! helptext[$prog]=$(QT_QPA_PLATFORM=offscreen timeout 60 "$bin/$prog" --help 2>"$tmp/help.err"); then
    fail "$prog --help failed: $(cat "$tmp/help.err")"
  elif ! grep -q "^Usage: $prog " <<<"${helptext[$prog]}"; then
    fail "$prog --help prints no usage line"
  fi
done

# A screenshot from the installed program, in a folder without a map, with a fresh
# profile: the map has to come from share/corvane.
mkdir -p "$tmp/run" "$tmp/home"
printf '[Data Sources]\nDataSource=0\n' >"$tmp/home/demo.ini"
if ! (cd "$tmp/run" && HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" QT_QPA_PLATFORM=offscreen \
      timeout 120 "$bin/corvane" --profile "$tmp/home/demo.ini" --screenshot "$tmp/shot.png" \
      --after 1 --view map,navigation) >"$tmp/shot.log" 2>&1; then
  fail "installed corvane --screenshot failed: $(cat "$tmp/shot.log")"
fi
[ "$(head -c 8 "$tmp/shot.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "no PNG image written by the installed corvane"
if grep -q "dismissed" "$tmp/shot.log"; then
  fail "a dialog opened in the installed program's screenshot run: $(grep dismissed "$tmp/shot.log")"
fi

# Menu entry and icon.
desktop="$root/usr/share/applications/corvane.desktop"
desktop-file-validate "$desktop" >"$tmp/desktop.log" 2>&1 && [ ! -s "$tmp/desktop.log" ] ||
  fail "desktop-file-validate: $(cat "$tmp/desktop.log")"
exec_prog=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$bin/$exec_prog" ] || fail "desktop entry runs '$exec_prog', which is not installed in bin"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
  fail "desktop entry's icon '$icon' is not in the hicolor theme"

# Man pages: no warnings from groff or man, and every option of the program's --help
# described.
for prog in corvane corvane-log corvane-sim; do
  page="$root/usr/share/man/man1/$prog.1"
  warnings=$(groff -man -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "$prog.1: groff: $warnings"
  rendered=$(LC_ALL=C MANWIDTH=200 MANPAGER=cat man --warnings -l "$page" 2>"$tmp/man.err" | col -b)
  [ -s "$tmp/man.err" ] && fail "$prog.1: man: $(cat "$tmp/man.err")"
  grep -q "^NAME" <<<"$rendered" || fail "$prog.1 renders without a NAME section"
  options=$(grep -oE '(^|[[:space:][])--?[a-z][a-z0-9-]*' <<<"${helptext[$prog]:-}" | tr -d ' [' | sort -u)
  [ -n "$options" ] || fail "no options found in $prog --help"
  for opt in $options; do
    grep -qwF -- "$opt" <<<"$rendered" || fail "$prog.1 does not describe $opt from --help"
  done
done

if [ "$failures" -gt 0 ]; then
  echo "package-check: $failures failure(s)" >&2
  exit 1
fi
echo "package-check: OK"
