#!/usr/bin/env bash
# Runs every benchmark and prints each figure beside its goal. Start-up and idle CPU run the real
# program on a private Xvfb display; the rest run in-process. Usage: bench/run.sh [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZQ_TESTS=OFF >/dev/null
cmake --build "$build" >/dev/null

display=:93
Xvfb "$display" -screen 0 1024x768x24 -noreset >/dev/null 2>&1 &
xvfb=$!
game=""
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display SDL_AUDIODRIVER=dummy
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

echo "== start-up (exec to the background on screen, median of 7)"
ours=$("$build/bench/startup_probe" 7 "$build/zindys-quorble")
minimal=$("$build/bench/startup_probe" 7 "$build/bench/minimal_qt")
awk -v o="$ours" -v m="$minimal" \
  'BEGIN { printf "  game %.1f ms, minimal Qt program %.1f ms: ratio %.2f (goal <= 1.30)\n", o, m, o / m }'

echo "== idle CPU with the table on screen for 30 s"
"$build/zindys-quorble" >/dev/null 2>&1 &
game=$!
sleep 4   # the greeting
xdotool search --sync --onlyvisible --name "Enter Player Name" >/dev/null 2>&1 && xdotool key Return
sleep 2
ticks() { awk '{ print $14 + $15 }' "/proc/$game/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks)
sleep 30
t1=$(ticks)
awk -v a="$t0" -v b="$t1" -v hz="$hz" \
  'BEGIN { printf "  %.2f %% of a core (goal < 0.5 %%)\n", 100 * (b - a) / hz / 30 }'
kill "$game"
wait "$game" 2>/dev/null || true
game=""

echo "== in-process figures"
"$build/bench/zq_bench" --benchmark_counters_tabular=true 2>/dev/null
if [ -x "$build/bench/headless_games" ]; then
  echo "== headless games (virtual clock)"
  "$build/bench/headless_games" 2000
fi
