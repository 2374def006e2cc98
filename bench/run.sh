#!/usr/bin/env bash
# Runs every benchmark and prints each figure beside its goal. Start-up and idle CPU run the real
# program on a private Xvfb display; the rest run in-process. Usage: bench/run.sh [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/bench}
command -v openbox >/dev/null || { echo "bench/run.sh needs openbox: scripts/install-deps.sh test" >&2; exit 1; }
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZQ_TESTS=OFF >/dev/null
cmake --build "$build" >/dev/null

pairs=${STARTUP_ROUNDS:-50}
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT
export SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR XDG_CONFIG_HOME
XDG_RUNTIME_DIR=$(mktemp -d)
# The game at the classic size, as the minimal programs show their 632 x 453 image (the probe
# finds the window by that size): its own settings, apart from the user's.
XDG_CONFIG_HOME=$XDG_RUNTIME_DIR/config
mkdir -p "$XDG_CONFIG_HOME/zindys-quorble"
printf '[General]\nscale=1\n' >"$XDG_CONFIG_HOME/zindys-quorble/zindys-quorble.ini"

# A display of its own, on a number nobody uses, with a window manager as on a desktop: the window
# gets a frame and the probe finds where its client area really is. Sets $display; extra
# arguments (a taskset prefix) run the display server and the window manager with them.
start_display() {
  local number=$XDG_RUNTIME_DIR/display
  "$@" Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$number" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$number" ] && break; sleep 0.05; done
  display=:$(cat "$number")
  rm -f "$number"
  DISPLAY=$display "$@" openbox --sm-disable >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null |
    grep -q window && break; sleep 0.1; done
}

probe=$build/bench/startup_probe
start_display
export DISPLAY=$display
echo "== start-up: exec to the background on screen, $pairs rounds of alternating launches"
"$probe" "$pairs" "$build/zindys-quorble" "$build/bench/minimal_qt_sdl" "$build/bench/minimal_qt" |
  sed 's/^/  /'
echo "   (goal: median ratio zindys-quorble / minimal_qt at most 1.15. minimal_qt_sdl is the minimal"
echo "    program linked with SDL2: minimal_qt_sdl / minimal_qt is what loading the sound library costs,"
echo "    zindys-quorble / minimal_qt_sdl what the game costs beyond it)"
echo "== start-up phases (bench builds with time marks), $pairs rounds"
"$probe" --marks "$pairs" "$build/zindys-quorble-marks" "$build/bench/minimal_qt_sdl_marks" \
  "$build/bench/minimal_qt_marks" | sed 's/^/  /'

echo "== start-up on 2 CPUs (the display server, window manager and programs on CPUs 0 and 1)"
start_display taskset -c 0,1
DISPLAY=$display "$probe" --cpus 0,1 "$pairs" "$build/zindys-quorble" "$build/bench/minimal_qt_sdl" \
  "$build/bench/minimal_qt" | sed 's/^/  /'

echo "== idle CPU with the table on screen for 30 s"
"$build/zindys-quorble" >/dev/null 2>&1 &
game=$!
pids+=("$game")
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

bench/idle-wakeups.sh "$build" 30 dummy  # wake-ups a second of the idle program without a sound server

echo "== in-process figures"
"$build/bench/zq_bench" --benchmark_counters_tabular=true 2>/dev/null
if [ -x "$build/bench/headless_games" ]; then
  echo "== headless games (virtual clock)"
  "$build/bench/headless_games" 2000
fi
echo "== learning records over 10,000 games (virtual clock)"
"$build/bench/learning_bench" 10000 --benchmark_counters_tabular=true 2>/dev/null
bench/sound-servers.sh "$build"  # real PulseAudio and PipeWire servers: idle, latency, load, memory
