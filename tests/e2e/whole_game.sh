#!/usr/bin/env bash
# The real program on a virtual X server, on the real clock, played by real mouse events from the
# first deal to the end of the game, then through its puzzle: 4 pieces, the hint held to see the
# picture, every piece swapped into its place, the completion, and the table with a new deal.
# Nothing in the program is seeded or shortened: a game lasts as long as Zindy's speech and the
# card flights take, two to four minutes. tests/e2e/whole_game.py plays; see there how.
# Usage: tests/e2e/whole_game.sh <build dir> [folder to keep the screenshots in]
# Needs Xvfb, xdotool, ImageMagick (import, convert) and python3.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 <build dir> [screenshot folder]}" && pwd)
keep=${2:-}
program=$build/zindys-quorble
[ -x "$program" ] || { echo "whole game: build $program first" >&2; exit 1; }
for tool in Xvfb xdotool import convert python3; do
  command -v "$tool" >/dev/null || { echo "whole game: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d /tmp/zq-whole-game.XXXXXX)
audio=$work/audio.raw
xvfb=""
game=""
cleanup() {
  set +e
  for pid in $game $xvfb; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
  echo "whole game: $*" >&2
  if [ -s "$work/game.log" ]; then
    echo "--- the program said:" >&2
    cat "$work/game.log" >&2
  fi
  exit 1
}

# A display nobody uses.
n=110
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
export DISPLAY=:$n
Xvfb "$DISPLAY" -screen 0 1024x768x24 -noreset -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.05
done
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start on $DISPLAY"

# The id of the visible window whose title is exactly $1, waiting up to $2 seconds.
window() {
  local id=""
  for _ in $(seq $(($2 * 20))); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) && [ -n "$id" ] && break
    sleep 0.05
  done
  echo "$id"
}

# Started from an empty folder, with a private runtime folder; the sound goes to SDL's disk
# driver, in real time, where the player's ear reads it.
mkdir -m 700 "$work/runtime"
(cd "$work" && XDG_RUNTIME_DIR="$work/runtime" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio" \
  QT_QPA_PLATFORM=xcb exec "$program" >"$work/game.log" 2>&1) &
game=$!

main=$(window "Zindy's Quorble V2.0" 20)
[ -n "$main" ] || fail "the main window did not appear"
dialog=$(window "Enter Player Name" 20)
[ -n "$dialog" ] || fail "the setup dialog did not appear"
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool key Return
for _ in $(seq 100); do
  [ -z "$(xdotool search --onlyvisible --name '^Enter Player Name$' 2>/dev/null)" ] && break
  sleep 0.05
done

[ -n "$keep" ] && mkdir -p "$keep"
python3 "$here/whole_game.py" "$main" "$audio" "$here/../../data/sounds" "$keep" ||
  fail "the game was not played to its end"
kill -0 "$game" 2>/dev/null || fail "the program is gone"
