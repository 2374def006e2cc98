#!/usr/bin/env bash
# The real program on virtual X servers with a window manager, played through the X server by a
# child who double-clicks: two clicks 0.3 s apart on a card to ask for it, and on the pond after
# "Go fish", act once, pair after pair, until 50 pairs of each have come while the first click's
# action ran and where a second action would show. Two right clicks on a card during a reading
# are both read, and F11 pressed while Zindy speaks makes the window full screen once she is done.
# The program's clock runs six times as fast (ZQ_TICK_RATE) while the clicks keep the real clock:
# every action that counts still lasts well over 0.3 s. Five games run side by side, each on a
# display of its own, and share the pairs out. tests/e2e/clicks.py plays; see there how.
# Usage: tests/e2e/clicks.sh <build dir> [folder to keep the screenshot of a failure in]
# Needs Xvfb, openbox, xdotool, xprop, ImageMagick (import) and python3.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 <build dir> [screenshot folder]}" && pwd)
keep=${2:-}
[ -z "$keep" ] || { mkdir -p "$keep" && keep=$(cd "$keep" && pwd); }
program=$build/zindys-quorble
[ -x "$program" ] || { echo "clicks: build $program first" >&2; exit 1; }
for tool in Xvfb openbox xdotool xprop import python3; do
  command -v "$tool" >/dev/null || { echo "clicks: $tool is missing" >&2; exit 1; }
done

rate=6
pairs=50
tables=5
results=$(mktemp -d /tmp/zq-clicks-results.XXXXXX)
players=()
# Each game's processes are a group of their own, stopped together if this script is stopped.
stop_players() {
  local pid
  for pid in "${players[@]}"; do kill -- "-$pid" 2>/dev/null; done
  for pid in "${players[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$results"
}
trap stop_players EXIT
trap 'exit 1' INT TERM HUP

# One game on a display of its own, played for $2 pairs of each kind and $3 right-click pairs.
table() {
  local e2e=clicks-$1 first_display=$((156 + 4 * $1))
  # shellcheck source=tests/e2e/virtual_display.bash
  source "$here/virtual_display.bash"
  window_manager
  audio=$work/audio.raw
  disk_audio "$audio"
  mkdir -m 700 "$work/runtime"
  # The program deals from the time of day in seconds: each game starts at the beginning of a
  # second of its own, so that the games differ.
  local was now
  was=$(date +%s)
  while now=$(date +%s) && { [ "$now" = "$was" ] || [ $((now % tables)) -ne $(($1 - 1)) ]; }; do
    was=$now
    sleep 0.02
  done
  (cd "$work" && XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
    ZQ_TICK_RATE=$rate SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio_pipe" QT_QPA_PLATFORM=xcb \
    exec "$program" --scale 1 >"$work/game.log" 2>&1) &
  game=$!
  leave_setup_dialog
  local shots=""
  [ -z "$keep" ] || { shots=$keep/table-$1 && mkdir -p "$shots"; }
  python3 -B "$here/clicks.py" "$main" "$audio" "$here/../../data/sounds" "$rate" "$2" "$3" \
    "$results/$1" "$shots" || fail "the clicks were not taken as a child's clicks must be"
  kill -0 "$game" 2>/dev/null || fail "the program is gone"
}

started=$SECONDS
set -m
for i in $(seq "$tables"); do
  { table "$i" $(((pairs + tables - 1) / tables)) 1 2>&1 | sed -u "s/^/[$i] /"; } &
  players+=($!)
done
set +m
failed=0
for pid in "${players[@]}"; do wait "$pid" || failed=1; done
players=()
[ "$failed" -eq 0 ] || { echo "clicks: failed" >&2; exit 1; }
read -r card pond right < <(cat "$results"/* | awk '{c += $1; p += $2; r += $3} END {print c, p, r}')
[ "$card" -ge "$pairs" ] && [ "$pond" -ge "$pairs" ] ||
  { echo "clicks: only $card pairs on a card and $pond on the pond counted" >&2; exit 1; }
echo "clicks: passed in $((SECONDS - started)) s: $card pairs on a card and $pond on the pond acted" \
  "once, $right right-click pairs were read twice"
