#!/usr/bin/env bash
# The real program on a virtual X server, on the real clock, played by real mouse events from the
# first deal to the end of the game, then through its puzzle: 4 pieces, the hint held to see the
# picture, every piece swapped into its place, the completion, and the table with a new deal.
# Nothing in the program is seeded or shortened: a game lasts as long as Zindy's speech and the
# card flights take, two to four minutes. tests/e2e/whole_game.py plays; see there how. All the
# while the window is pinged as a window manager does, and must answer each ping within a second.
# Usage: tests/e2e/whole_game.sh <build dir> [folder to keep the screenshots in]
# Needs Xvfb, xdotool, ImageMagick (import, convert) and python3.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 <build dir> [screenshot folder]}" && pwd)
keep=${2:-}
program=$build/zindys-quorble
pinger=$build/tests/robustness/wm_ping
for tool in "$program" "$pinger"; do
  [ -x "$tool" ] || { echo "whole-game: build $tool first" >&2; exit 1; }
done
for tool in Xvfb xdotool import convert python3; do
  command -v "$tool" >/dev/null || { echo "whole-game: $tool is missing" >&2; exit 1; }
done

e2e=whole-game first_display=110
# shellcheck source=tests/e2e/virtual_display.bash
source "$here/virtual_display.bash"
audio=$work/audio.raw
disk_audio "$audio"

# Started from an empty folder, with a private runtime folder; the sound goes to SDL's disk
# driver, in real time, where the player's ear reads it.
mkdir -m 700 "$work/runtime"
(cd "$work" && XDG_RUNTIME_DIR="$work/runtime" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio_pipe" \
  QT_QPA_PLATFORM=xcb exec "$program" --scale 1 >"$work/game.log" 2>&1) &
game=$!

main=$(window "Zindy's Quorble V2.0" 20)
[ -n "$main" ] || fail "the main window did not appear"
"$pinger" "$main" 900 500 >"$work/ping.txt" &
pinging=$!
dialog=$(window "Enter Player Name" 20)
[ -n "$dialog" ] || fail "the setup dialog did not appear"
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool key Return
gone "Enter Player Name" 5 || fail "the setup dialog did not close on Enter"

[ -n "$keep" ] && mkdir -p "$keep"
python3 "$here/whole_game.py" "$main" "$audio" "$here/../../data/sounds" "$keep" ||
  fail "the game was not played to its end"
kill -0 "$game" 2>/dev/null || fail "the program is gone"
kill -TERM "$pinging"
wait "$pinging" || true
read -r sent answered slowest late < <(sed -n 's/^pings \([0-9]*\), answered \([0-9]*\), slowest \([0-9]*\) ms, over 1 s \([0-9]*\)$/\1 \2 \3 \4/p' "$work/ping.txt")
[ -n "${sent:-}" ] && [ "$sent" -gt 0 ] || fail "the pings were not sent: $(cat "$work/ping.txt")"
[ "$late" -eq 0 ] && [ "$answered" -eq "$sent" ] ||
  fail "the window did not answer every ping within 1 s: $(cat "$work/ping.txt")"
echo "whole-game: $sent pings, every one answered, the slowest in $slowest ms"
