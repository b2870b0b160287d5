#!/bin/sh
# Makes docs/windows/interactive-under-wine.png: zorkat-app.exe in a console window of wine's own
# (wineconsole) on a virtual X display, driven by the console driver of the tests with
# screenshot.steps, and captured from the display. Needs the Windows build with its tests
# (cmake --preset windows && cmake --build --preset windows) and the packages of
# `scripts/prerequisites.sh screenshot`.
set -eu
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/windows"
work="$build/screenshot"
out="$root/docs/windows/interactive-under-wine.png"
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

rm -rf "$work" && mkdir -p "$work/run"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
# A display of its own; Xvfb names the number it took.
Xvfb -displayfd 3 -screen 0 800x480x24 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'WINEPREFIX="$work/prefix" wineserver -k >/dev/null 2>&1 || true; kill $xvfb 2>/dev/null || true' EXIT
while [ ! -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
wine cmd /c exit </dev/null >/dev/null 2>&1

wineconsole "$build/tests/wineconsole/console_driver.exe" "$(windows_path "$build/src/main/zorkat-app.exe")" \
  "$(windows_path "$work/run")" "$(windows_path "$root/docs/windows/screenshot.steps")" \
  "$(windows_path "$work/driver.log")" </dev/null >/dev/null 2>&1 &
tries=0
until grep -q 'all steps held' "$work/driver.log" 2>/dev/null; do
  tries=$((tries + 1))
  [ $tries -lt 600 ] || { cat "$work/driver.log" 2>/dev/null; echo "the driver did not finish" >&2; exit 1; }
  sleep 0.1
done
# The console window without a window manager stands at the top left: 80 x 25 cells of 8 x 16.
xwd -root -silent | xwdtopnm 2>/dev/null | pnmcut -left 0 -top 0 -width 640 -height 400 | pnmtopng >"$out"
echo "wrote $out"
