#!/usr/bin/env bash
# Random play on the real clock, the window pinged as a window manager does all the while: clicks
# anywhere on the card table and the puzzle (but the stop and help buttons), right clicks, and the
# window's own keys, at a child's pace, for ten minutes unless told otherwise. Reports the pings
# sent and answered, the slowest answer and how many took longer than a second, and the clicks.
# Usage: bench/ping-soak.sh [test build dir] [seconds]   (the build needs the tests: wm_ping)
# Needs Xvfb, openbox and xdotool.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build/test}" && pwd)
seconds=${2:-600}
program=$build/zindys-quorble
pinger=$build/tests/robustness/wm_ping
for tool in "$program" "$pinger"; do
  [ -x "$tool" ] || { echo "ping-soak: build $tool first" >&2; exit 1; }
done

work=$(mktemp -d /tmp/zq-ping-soak.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=:$(cat "$work/display")
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

mkdir -m 700 "$work/run"
(cd "$work" && XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" SDL_AUDIODRIVER=dummy \
  QT_QPA_PLATFORM=xcb exec "$program" --scale 1 >"$work/game.log" 2>&1) &
game=$!
pids+=("$game")
main=""
for _ in $(seq 200); do
  main=$(xdotool search --onlyvisible --name "^Zindy's Quorble V2.0\$" 2>/dev/null | head -n 1) && [ -n "$main" ] && break
  sleep 0.05
done
[ -n "$main" ] || { echo "ping-soak: no window" >&2; exit 1; }
"$pinger" "$main" "$seconds" 500 >"$work/ping.txt" &
pinging=$!
pids+=("$pinging")

clicks=0
end=$((SECONDS + seconds))
while [ "$SECONDS" -lt "$end" ]; do
  kill -0 "$game" 2>/dev/null || { echo "ping-soak: the game ended after $clicks clicks: $(tail -5 "$work/game.log")" >&2; exit 1; }
  # A box or dialog on top (the setup dialog, a question) is answered with Enter.
  other=$(xdotool search --onlyvisible --name "." 2>/dev/null | grep -vx "$main" | head -n 1 || true)
  if [ -n "$other" ] && [ "$other" != "$main" ]; then
    xdotool key --window "$other" Return 2>/dev/null || true
  fi
  x=$((RANDOM % 632)) y=$((RANDOM % 453))
  # Not the stop button (the game would end) nor the help button (its dialogs).
  if { [ "$x" -ge 570 ] && [ "$y" -ge 395 ]; } || { [ "$x" -lt 70 ] && [ "$y" -ge 395 ]; }; then continue; fi
  case $((RANDOM % 10)) in
    0) xdotool mousemove --window "$main" "$x" "$y" click 3 2>/dev/null || true ;;
    1) xdotool key --window "$main" F2 2>/dev/null || true ;;
    *) xdotool mousemove --window "$main" "$x" "$y" click 1 2>/dev/null || true ;;
  esac
  clicks=$((clicks + 1))
  sleep "0.$((RANDOM % 9 + 1))"
done
wait "$pinging" || true
echo "ping-soak: $seconds s of random play, $clicks clicks and keys; $(cat "$work/ping.txt")"
grep -q "over 1 s 0$" "$work/ping.txt"
