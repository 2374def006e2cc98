#!/usr/bin/env bash
# Shows every dialog and message box for real under Xvfb and screenshots each one.
# Usage: tests/dialogs/dialog_gallery.sh [build dir] [output dir]   (needs xvfb, imagemagick;
# with twm installed the windows get title bars, so the captions show too)
set -euo pipefail
build=${1:-build/test}
out=${2:-$build/dialog-gallery}
display=:97
mkdir -p "$out"
rm -f "$out"/*.png
Xvfb "$display" -screen 0 1024x768x24 -noreset >/dev/null 2>&1 &
xvfb=$!
wm=""
trap 'kill $wm $xvfb 2>/dev/null; wait $xvfb 2>/dev/null' EXIT
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
if command -v twm >/dev/null; then
  # Windows go where the program puts them, without asking for a click.
  printf 'UsePPosition "on"\nRandomPlacement\nNoGrabServer\nDecorateTransients\nTitleFont "fixed"\nMenuFont "fixed"\nIconFont "fixed"\nResizeFont "fixed"\nIconManagerFont "fixed"\n' >"$out/twmrc"
  twm -display "$display" -f "$out/twmrc" >/dev/null 2>&1 &
  wm=$!
  sleep 0.5
fi
DISPLAY=$display QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy "$build/tests/dialogs/dialog_gallery" "$out"
