#!/usr/bin/env bash
# How often the idle program wakes up without a sound server (SDL's own drivers): the real program
# on a private Xvfb display, the name answered and the deal spoken, then the context switches of
# every thread of the process (voluntary and not, from /proc/PID/task/*/status) counted over
# SECONDS seconds of the table on screen, in all and per thread.
# Usage: bench/idle-wakeups.sh [build dir] [seconds] [SDL audio driver]   (default: build/bench 30 dummy)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build/bench}" && pwd)
seconds=${2:-30}
export SDL_AUDIODRIVER=${3:-dummy}
unset PULSE_SERVER

work=$(mktemp -d /tmp/zq-bench-wakeups.XXXXXX)
xvfb="" game=""
cleanup() {
  set +e
  for pid in $game $xvfb; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# No sound server may be found: a private runtime folder holds none.
export XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config
Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=:$(cat "$work/display")

"$build/zindys-quorble" >"$work/game.log" 2>&1 &
game=$!
xdotool search --sync --onlyvisible --name "Enter Player Name" >/dev/null 2>&1
xdotool key Return

# "tid name switches" for every thread alive now.
switches() {
  local task
  for task in /proc/"$game"/task/*; do
    awk -v tid="${task##*/}" -v name="$(cat "$task/comm" 2>/dev/null)" '
      /^(non)?voluntary_ctxt_switches/ { n += $2 }
      END { print tid, name, n }' "$task/status" 2>/dev/null
  done
}
total() { switches | awk '{ n += $3 } END { print n }'; }
# The deal, and the books spoken from it, take a while that depends on the deal and the machine:
# the count starts once a whole second has passed with at most a few switches, within 40 s.
sleep 4
last=$(total)
for _ in $(seq 40); do
  sleep 1
  now=$(total)
  [ $((now - last)) -le 3 ] && break
  last=$now
done
switches >"$work/before"
sleep "$seconds"
switches >"$work/after"
echo "== $SDL_AUDIODRIVER: context switches over $seconds s of the idle table (load average $(cut -d' ' -f1-3 /proc/loadavg))"
# A thread that began meanwhile counts from 0; one that ended is not counted.
awk -v s="$seconds" '
  NR == FNR { before[$1] = $3; next }
  { d = $3 - before[$1]; total += d; printf "  thread %-7s %-16s %7d  %6.2f a second\n", $1, $2, d, d / s }
  END { printf "  whole process %7d  %6.2f a second (goal: at most 3)\n", total, total / s }' \
  "$work/before" "$work/after"
