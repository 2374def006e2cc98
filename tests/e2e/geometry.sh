#!/usr/bin/env bash
# The real program's picture where it is drawn and where it is clicked, on a virtual X server with
# a window manager, its screen switched between sizes: right clicks on the device pixels at the
# edges of the player's cards read the card under them at --scale 3, --scale 2 and at the
# fractional scale of a 1920 x 1080 screen; "Whole pixels only" turned on and off and the largest
# picture size chosen from the window menu at 1920 x 1080 and 1366 x 768, and F11 twice after the
# quit question answered No, each leave the window drawn as it is drawn fresh; on a 640 x 480
# screen the whole picture and its caption strip are on the screen. tests/e2e/geometry.py checks;
# see there how. The program's clock runs six times as fast (ZQ_TICK_RATE): Zindy's readings
# are short.
# Usage: tests/e2e/geometry.sh <build dir> [folder to keep the screenshots of a fault in]
# Needs Xvfb, openbox, xdotool, xprop, xwininfo, xrandr and python3.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 <build dir> [screenshot folder]}" && pwd)
keep=${2:-}
program=$build/zindys-quorble
[ -x "$program" ] || { echo "geometry: build $program first" >&2; exit 1; }
for tool in Xvfb openbox xdotool xprop xwininfo xrandr python3; do
  command -v "$tool" >/dev/null || { echo "geometry: $tool is missing" >&2; exit 1; }
done
[ -z "$keep" ] || { mkdir -p "$keep" && keep=$(cd "$keep" && pwd); }

rate=6
e2e=geometry first_display=180 screen=2560x1600x24
# shellcheck source=tests/e2e/virtual_display.bash
source "$here/virtual_display.bash"
window_manager
audio=$work/audio.raw
disk_audio "$audio"
mkdir -m 700 "$work/runtime"

# Switches the X screen to $1 x $2 (Xvfb's RANDR takes any mode up to its own size).
screen_size() {
  xrandr --newmode "$1x$2" 0 "$1" 0 0 0 "$2" 0 0 0 2>/dev/null || true
  xrandr --addmode screen "$1x$2" 2>/dev/null || true
  xrandr --output screen --mode "$1x$2" >/dev/null && xrandr --fb "$1x$2" >/dev/null ||
    fail "xrandr could not make the screen $1 x $2"
  for _ in $(seq 100); do
    [ "$(xdotool getdisplaygeometry)" = "$1 $2" ] && return 0
    sleep 0.05
  done
  fail "the screen did not become $1 x $2"
}

# The program with settings of its own for each run, then its setup dialog left with Enter;
# sets $main.
run=0
start() {
  run=$((run + 1))
  (cd "$work" && XDG_CONFIG_HOME="$work/config-$run" XDG_RUNTIME_DIR="$work/runtime" \
    ZQ_TICK_RATE=$rate SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio_pipe" QT_QPA_PLATFORM=xcb \
    exec "$program" "$@" >"$work/game.log" 2>&1) &
  game=$!
  leave_setup_dialog "$*"
}
stop() {
  kill "$game" 2>/dev/null
  wait "$game" 2>/dev/null || true
  game=""
}
failed=0
check() {  # what it is, steps...
  python3 -B "$here/geometry.py" "$main" "$audio" "$here/../../data/sounds" "$keep" "$@" || failed=1
}

started=$SECONDS
echo "== 2560 x 1600, --scale 3 and --scale 2: right clicks on the edges"
screen_size 2560 1600
for scale in 3 2; do
  start --scale "$scale"
  check "--scale $scale" edges
  stop
done

echo "== 1920 x 1080, the largest picture that fits: right clicks on the edges, whole pixels"
screen_size 1920 1080
start
check "1920 x 1080" edges whole-pixels
stop

echo "== 1366 x 768: whole pixels, F11 after the quit question"
screen_size 1366 768
start
check "1366 x 768" whole-pixels quit-f11
stop

echo "== 640 x 480: the picture and the strip on the screen"
screen_size 640 480
start
check "640 x 480" fits
stop

[ "$failed" -eq 0 ] || { echo "geometry: failed after $((SECONDS - started)) s" >&2; exit 1; }
echo "geometry: passed in $((SECONDS - started)) s"
