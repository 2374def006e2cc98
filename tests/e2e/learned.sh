#!/usr/bin/env bash
# The grown-ups' view in the real program: learning records of a few hundred scripted games for two
# children, the game started with its records in a data folder of its own, the child's name typed
# at the setup dialog, and F9 on the table opens the view in a window of its own, titled as the
# window menu's entry, with that child chosen; Escape closes it and the game goes on.
# Usage: tests/e2e/learned.sh <build dir> [folder for a screenshot]
# $screen sets the X screen (1024x768x24 unless set); $scale a whole factor for the game (none:
# as large as fits). Needs Xvfb and xdotool; ImageMagick's import for the screenshot.
set -euo pipefail
build=$(cd "${1:?usage: $0 <build dir> [screenshot folder]}" && pwd)
shots=${2:+$(cd "$2" && pwd)}
program=$build/zindys-quorble
fill=$build/tools/learned-records/fill-learned-records
for file in "$program" "$fill"; do
  [ -x "$file" ] || { echo "learned: build $file first" >&2; exit 1; }
done
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "learned: $tool is missing" >&2; exit 1; }
done

e2e=learned
first_display=76
# shellcheck source=tests/e2e/virtual_display.bash
source "$(dirname "${BASH_SOURCE[0]}")/virtual_display.bash"
chmod 700 "$work"
mkdir -m 700 "$work/runtime" "$work/config"
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime

echo "== learning records of scripted games"
"$fill" "${games:-300}" Sam Mia >"$work/fill.log" 2>&1 || { cat "$work/fill.log" >&2; fail "the records could not be made"; }
[ -s "$XDG_DATA_HOME/zindys-quorble/learned.sqlite" ] || fail "no database in the data folder"

echo "== F9 on the table"
(cd "$work" && SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb exec "$program" ${scale:+--scale "$scale"} \
  >"$work/game.log" 2>&1) &
game=$!
main=$(window "Zindy's Quorble V2.0" 20)
[ -n "$main" ] || fail "the main window did not appear"
dialog=$(window "Enter Player Name" 20)
[ -n "$dialog" ] || fail "no setup dialog after the greeting"
xdotool windowfocus --sync "$dialog" type --delay 30 "Sam"
xdotool key Return
gone "Enter Player Name" 10 || fail "the setup dialog did not close"
sleep 1
view=""
for _ in 1 2 3; do  # a key pressed while the table is first drawn is not kept
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  xdotool key F9
  view=$(window "For grown-ups: what has been learned" 4)
  [ -n "$view" ] && break
done
[ -n "$view" ] || fail "F9 did not open the view"
sleep 1
if [ -n "$shots" ]; then
  import -window "$view" "$shots/learned-${shot:-view}.png"
  echo "  saved $shots/learned-${shot:-view}.png"
fi
eval "$(xdotool getwindowgeometry --shell "$view")"
echo "  ok: the view is up, ${WIDTH} x ${HEIGHT}"
xdotool windowfocus --sync "$view" 2>/dev/null || true
xdotool key Escape
gone "For grown-ups: what has been learned" 10 || fail "Escape did not close the view"
kill -0 "$game" 2>/dev/null || fail "the game ended with the view"
if grep -q "learning records" "$work/game.log"; then fail "the records were not read: $(cat "$work/game.log")"; fi
echo "  ok: closed, and the game goes on"
