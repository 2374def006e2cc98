#!/usr/bin/env bash
# The real program on a small 640 x 480 X screen, treated as desktops treat it: started with
# standard error closed and a sound card that is not there (ALSA complains on the closed
# descriptor), the hidden message's box with its empty title, the help viewer on a screen smaller
# than the viewer (and the toolkit's pooled threads it keeps busy, which must end) and closed with
# Escape, and the main
# window destroyed by another program (as docks and session tools do), after which the game must
# end by itself.
# Usage: tests/e2e/desktop.sh <build dir>   Needs Xvfb, xdotool, xprop and xwininfo.
set -euo pipefail
build=$(cd "${1:?usage: $0 <build dir>}" && pwd)
program=$build/zindys-quorble
[ -x "$program" ] || { echo "desktop: build $program first" >&2; exit 1; }
for tool in Xvfb xdotool xprop xwininfo; do
  command -v "$tool" >/dev/null || { echo "desktop: $tool is missing" >&2; exit 1; }
done

e2e=desktop
first_display=70
screen=640x480x24
# shellcheck source=tests/e2e/virtual_display.bash
source "$(dirname "${BASH_SOURCE[0]}")/virtual_display.bash"
chmod 700 "$work"

# The help dialog, opened by a click on the help button; a click that comes while the game is
# busy is dropped, as it should be, so it is repeated until the dialog comes.
open_help() {
  local help=""
  for _ in $(seq 20); do
    xdotool mousemove --window "$main" 34 423 click 1
    help=$(window "Help" 1)
    [ -n "$help" ] && break
  done
  echo "$help"
}
# Clicks dialog units ($2, $3) of the dialog $1, whose template is $4 x $5 dialog units.
click_units() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + WIDTH * $2 / $4)) $((Y + HEIGHT * $3 / $5)) click 1
}

echo "== started with standard error closed"
mkdir -m 700 "$work/runtime"
(cd "$work" && XDG_RUNTIME_DIR="$work/runtime" SDL_AUDIODRIVER=alsa AUDIODEV=hw:37,0 \
  QT_QPA_PLATFORM=xcb exec "$program" 2>&-) &
game=$!
main=$(window "Zindy's Quorble V2.0" 20)
[ -n "$main" ] || fail "the main window did not appear"
dialog=$(window "Enter Player Name" 20)
[ -n "$dialog" ] || fail "the game hung: no setup dialog after the greeting"
xdotool windowfocus --sync "$dialog" key Return
sleep 1
echo "  ok: the greeting and the setup dialog came"

echo "== the hidden message's box"
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool type --delay 60 tabby
box=""
for _ in $(seq 100); do
  for id in $(xdotool search --onlyvisible --classname zindys-quorble 2>/dev/null); do
    [ "$id" = "$main" ] || box=$id
  done
  [ -n "$box" ] && break
  sleep 0.05
done
[ -n "$box" ] || fail "typing the key word showed no box"
titles=$(xprop -id "$box" _NET_WM_NAME WM_NAME)
grep -q '^_NET_WM_NAME(UTF8_STRING) = $' <<<"$titles" && grep -q '^WM_NAME(STRING) = $' <<<"$titles" ||
  fail "the box's title is not empty: $titles"
echo "  ok: the box's title is empty (_NET_WM_NAME and WM_NAME)"
xdotool windowfocus --sync "$box" key Return 2>/dev/null || true
# Gone from the screen by the X server's word (no window manager here to set WM_STATE).
for _ in $(seq 200); do xwininfo -id "$box" 2>/dev/null | grep -q IsViewable || break; sleep 0.05; done
xwininfo -id "$box" 2>/dev/null | grep -q IsViewable && fail "Enter did not close the hidden message's box"

echo "== the help viewer on a 640 x 480 screen"
help=$(open_help)
[ -n "$help" ] || fail "the help button opened no dialog"
click_units "$help" 32 35 143 97   # the "Help" choice
click_units "$help" 76 75 143 97   # OK
viewer=$(window "Zindy's Quorble Help" 10)
[ -n "$viewer" ] || fail "no help viewer"
eval "$(xdotool getwindowgeometry --shell "$viewer")"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 640 ] && [ $((Y + HEIGHT)) -le 480 ] ||
  fail "the viewer (${WIDTH}x$HEIGHT at $X,$Y) does not lie inside the 640 x 480 screen"
echo "  ok: the viewer is ${WIDTH}x$HEIGHT at $X,$Y"
xdotool windowfocus --sync "$viewer" key Escape 2>/dev/null || true
gone "Zindy's Quorble Help" 10 || fail "Escape did not close the help viewer"
help=$(open_help)
[ -n "$help" ] || fail "the help button opened no dialog the second time"
click_units "$help" 76 75 143 97   # OK: the help choice is kept
viewer=$(window "Zindy's Quorble Help" 10)
[ -n "$viewer" ] || fail "no help viewer the second time"
echo "  ok: Escape closes the viewer, and it opens again"
# Opening the viewer keeps several of the toolkit's pooled threads busy; none may idle on.
pooled() { cat /proc/"$game"/task/*/comm 2>/dev/null | grep -c '^Thread (pooled)' || true; }
# Their work may take a while on a busy machine; idle, the toolkit would keep them 30 s.
for _ in $(seq 200); do [ "$(pooled)" -eq 0 ] && break; sleep 0.05; done
[ "$(pooled)" -eq 0 ] || fail "$(pooled) pooled threads still there 10 s after the viewer opened"
echo "  ok: no pooled thread idles on once the viewer is open"

echo "== the main window destroyed by another program"
xdotool windowclose "$main"
for _ in $(seq 400); do kill -0 "$game" 2>/dev/null || break; sleep 0.05; done
kill -0 "$game" 2>/dev/null && fail "the game is still running 20 s after its window was destroyed"
set +e
wait "$game"
code=$?
set -e
game=""
[ "$code" -eq 0 ] || fail "the game ended with status $code"
[ -z "$(xdotool search --onlyvisible --name "^Zindy's Quorble Help\$" 2>/dev/null)" ] ||
  fail "the help viewer stayed on the screen"
echo "  ok: the game ended by itself, with status 0, and took its help viewer with it"
echo "desktop: passed"
