#!/usr/bin/env bash
# Builds the game if needed, puts it in the desktop's menu for the user who runs this (a desktop
# entry and icons under the user's data folder, pointing at this build) and starts it on the
# user's display. Options are the game's own (--scale N, --fullscreen, --windowed).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/check-tree-path.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Zindy's Quorble needs a graphical desktop: no DISPLAY or WAYLAND_DISPLAY is set." >&2
  exit 2
fi
scripts/install-deps.sh build
build=build/release
# Warnings never stop a player's build, whatever the compiler (the cache may hold a test setting).
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZQ_TESTS=OFF -DZQ_BENCH=OFF \
  -DZQ_WERROR=OFF >/dev/null

# The player sees one progress line; the compiler's full output goes to a log and is shown only
# when the build fails.
log=$build/build.log
progress() {
  local shown=""
  while IFS= read -r line; do
    if [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
      printf '\rBuilding the game: step %s of %s ' "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
      shown=1
    fi
  done
  [ -z "$shown" ] || printf '\n'
}
if ! cmake --build "$build" --target zindys-quorble zq_data 2>&1 | tee "$log" | progress; then
  echo "The build failed:" >&2
  grep -v '^\[[0-9]*/[0-9]*\] ' "$log" >&2
  exit 1
fi
program=$PWD/$build/zindys-quorble

# In the desktop's menu from now on: a child's game is started from there, not from a terminal.
if entry=$(scripts/desktop-entry.sh "$program"); then
  echo "Zindy's Quorble is now in your desktop's menu (Games): $entry starts $program"
else
  echo "Zindy's Quorble could not be put in your desktop's menu; scripts/play.sh starts it again."
fi
exec "$program" "$@"
