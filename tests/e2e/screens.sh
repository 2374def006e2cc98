#!/usr/bin/env bash
# The real program on a 1920 x 1080 screen with a window manager: the window as large as fits, the
# picture filling it, the pointer free while the setup dialog has the focus, F11 to full screen
# with the picture filling the height and the pointer held on it, back again to the same place and
# size, the screen shrunk under the window (xrandr), "--scale 2" with every game pixel a crisp
# 2 x 2 block, and full screen kept for the next run, left for the window it would have started
# as. Then under weston: headless (no seat) nothing is asked and nothing said; with a seat
# (weston's X11 back end on the same X server) a window leaves the pointer free, and full screen
# asks for it to be held on the picture (the protocol log).
# Usage: tests/e2e/screens.sh [build dir]
# Needs Xvfb, openbox, xdotool, xprop, xwininfo, xrandr and ImageMagick; weston for the Wayland part.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build/test}" && pwd)
program=$build/zindys-quorble
[ -x "$program" ] || { echo "screens: build $program first" >&2; exit 1; }
for tool in Xvfb openbox xdotool xprop xwininfo xrandr import convert compare; do
  command -v "$tool" >/dev/null || { echo "screens: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d /tmp/zq-screens.XXXXXX)
chmod 700 "$work"
mkdir -m 700 "$work/run"
started=()  # every process we started, stopped by cleanup
game=""
cleanup() {
  set +e
  local pid
  for pid in $game "${started[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in $game "${started[@]}"; do
    for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
  echo "screens: $*" >&2
  [ -s "$work/game.log" ] && { echo "--- the program said:" >&2; tail -20 "$work/game.log" >&2; }
  [ -s "$work/openbox.log" ] && { echo "--- openbox said:" >&2; tail -5 "$work/openbox.log" >&2; }
  exit 1
}

# The program with its own settings folder and no sound device.
start() {
  (cd "$work" && XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" SDL_AUDIODRIVER=dummy \
    QT_QPA_PLATFORM=xcb \
    exec "$program" "$@" >"$work/game.log" 2>&1) &
  game=$!
}
stop() {
  kill "$game" 2>/dev/null
  wait "$game" 2>/dev/null || true
  game=""
}
# The id of the visible window whose title is exactly $1, waiting up to $2 seconds.
window() {
  local id=""
  for _ in $(seq $(($2 * 20))); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) && [ -n "$id" ] && break
    sleep 0.05
  done
  echo "$id"
}
# The id of a visible window whose title is exactly $1, now.
shown() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true; }
# The client size of window $1 as WxH, once it has stayed the same for a moment.
size() {
  local before="" now
  for _ in $(seq 40); do
    now=$(xdotool getwindowgeometry "$1" | awk '/Geometry/ {print $2}')
    [ "$now" = "$before" ] && break
    before=$now
    sleep 0.1
  done
  echo "$now"
}
fullscreen() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; }
pointer() { xdotool getmouselocation | awk '{sub("x:", "", $1); sub("y:", "", $2); print $1 "," $2}'; }
key() {
  xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1" 2>/dev/null || true
  sleep 0.2
  xdotool key "$2"
}

echo "== X11, 1920 x 1080, openbox"
n=70
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
export DISPLAY=:$n
Xvfb "$DISPLAY" -screen 0 1920x1080x24 -noreset -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
started+=($xvfb)
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
sleep 0.2
kill -0 "$xvfb" 2>/dev/null && xdotool getdisplaygeometry >/dev/null 2>&1 ||
  fail "Xvfb did not start on $DISPLAY: $(cat "$work/xvfb.log")"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
openbox_pid=$!
started+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id #' && break; sleep 0.05; done
sleep 0.5  # a window mapped while openbox is still starting can go unmanaged

# The client area of window $1 on the screen: "X Y W H", once it has stayed the same for a moment.
placed() {
  local before="" now
  for _ in $(seq 40); do
    now=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
      /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
    [ "$now" = "$before" ] && break
    before=$now
    sleep 0.1
  done
  echo "$now"
}
# The whole frame of window $1 lies on a screen of $2 x $3.
on_screen() {
  local x y w h l r t b
  read -r x y w h < <(placed "$1")
  read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  [ $((x - l)) -ge 0 ] && [ $((y - t)) -ge 0 ] && [ $((x + w + r)) -le "$2" ] &&
    [ $((y + h + b)) -le "$3" ]
}
# Switches the X screen to $1 x $2 (Xvfb's RANDR takes any mode up to its own size).
screen_size() {
  xrandr --newmode "$1x$2" 0 "$1" 0 0 0 "$2" 0 0 0 2>/dev/null || true
  xrandr --addmode screen "$1x$2" 2>/dev/null || true
  xrandr --output screen --mode "$1x$2" && xrandr --fb "$1x$2"
}
# The colour of pixel ($2, $3) of screenshot $1.
colour() { convert "$1" -crop "1x1+$2+$3" +repage txt:- | tail -n 1 | awk '{print $3}'; }

start
main=$(window "Zindy's Quorble V2.0" 20)
[ -n "$main" ] || fail "the main window did not appear: $(xwininfo -root -tree | grep -i zindy)"
dialog=$(window "Enter Player Name" 20)
[ -n "$dialog" ] || fail "the setup dialog did not appear"
read -r X Y W H < <(placed "$main")
# The largest picture that fits, filling the work area's height: 1046 / 477 of the classic size.
[ "$W" -ge 1380 ] && [ "$H" -ge 1040 ] || fail "the client area is ${W}x$H at start, not filling the screen"
on_screen "$main" 1920 1080 || fail "the window's frame is not all on the screen: $(placed "$main")"
echo "  client area ${W}x$H at ($X, $Y), its frame on the screen"
read -r dw dh < <(xdotool getwindowgeometry "$dialog" | awk '/Geometry/ {split($2, s, "x"); print s[1], s[2]}')
[ "$dw" -ge 800 ] && [ "$dh" -ge 500 ] || fail "the setup dialog is ${dw}x$dh: it did not grow with the picture"
# The pointer is free while the setup dialog has the focus, and kept 5 pixels off the screen's
# edges once the game's window has it. (Pushed in steps, as a mouse moves: Xvfb lets one diagonal
# jump of thousands of pixels through.)
push() { for _ in $(seq 20); do xdotool mousemove_relative -- "$1" "$2"; done; sleep 0.2; }
xdotool mousemove 960 500
sleep 0.2
push -100 -100
[ "$(pointer)" = "0,0" ] || fail "the pointer stopped at $(pointer) while the setup dialog was up"
# Enter leaves the dialog (pressed again if the dialog was not yet taking keys), and the game's
# window has the focus back before the pointer is pushed.
for _ in 1 2 3; do
  key "$dialog" Return
  for _ in $(seq 40); do [ -z "$(shown "Enter Player Name")" ] && break; sleep 0.05; done
  [ -z "$(shown "Enter Player Name")" ] && break
done
[ -z "$(shown "Enter Player Name")" ] || fail "Enter did not close the setup dialog"
for _ in $(seq 100); do [ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ] && break; sleep 0.05; done
[ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ] ||
  fail "the game's window did not get the focus back after the setup dialog"
sleep 0.5
# The barriers hold a pointer in, not out: from the corner it comes in, and then stays.
push 100 100
[ "$(pointer)" = "1914,1074" ] || fail "after the setup dialog the pointer went to $(pointer)"
push -100 -100
[ "$(pointer)" = "5,5" ] || fail "after the setup dialog the pointer went to $(pointer)"
echo "  the pointer is free under the setup dialog, held within (5,5)-(1914,1074) after it"
import -window root "png:$work/window.png"
# No black bars: the picture reaches the client area's left and right edges and its top.
for at in "$X,$((Y + 300))" "$((X + W - 1)),$((Y + 300))" "$((X + W / 2)),$Y"; do
  [ "$(colour "$work/window.png" "${at%,*}" "${at#*,}")" != "#000000" ] ||
    fail "windowed: ($at) is black: the picture does not fill the window"
done

echo "== F11: full screen"
# A key pressed while the game acts (the deal, Zindy's words) takes effect once the action is over:
# each wait for F11 below allows for that.
key "$main" F11
for _ in $(seq 150); do fullscreen "$main" && [ "$(size "$main")" = "1920x1080" ] && break; sleep 0.1; done
fullscreen "$main" || fail "F11 did not make the window full screen"
[ "$(size "$main")" = "1920x1080" ] || fail "the full-screen window is $(size "$main")"
import -window root "png:$work/full.png"
# The picture (1431 x 1026) and the strip (54) fill the screen's height, centred across: black
# only at the sides.
for at in "10,10" "243,500" "1675,500" "1910,1070"; do
  [ "$(colour "$work/full.png" "${at%,*}" "${at#*,}")" = "#000000" ] || fail "full screen: ($at) is not black"
done
for at in "244,500" "1674,500" "960,0" "960,1079"; do
  [ "$(colour "$work/full.png" "${at%,*}" "${at#*,}")" != "#000000" ] || fail "full screen: ($at) is black"
done
# Held on the picture: pushed far to each corner, the pointer stops at the picture's edge (and at
# the game's own clip 5 pixels inside the screen).
xdotool mousemove 960 500
sleep 0.2
push -100 -100
[ "$(pointer)" = "244,5" ] || fail "full screen: the pointer went to $(pointer), off the picture"
push 100 100
[ "$(pointer)" = "1674,1025" ] || fail "full screen: the pointer went to $(pointer), off the picture"
echo "  1920x1080, the picture filling the height, the pointer held within (244,5)-(1674,1025)"

echo "== F11 again: the window where and as it was"
key "$main" F11
for _ in $(seq 150); do ! fullscreen "$main" && [ "$(placed "$main")" = "$X $Y $W $H" ] && break; sleep 0.1; done
fullscreen "$main" && fail "F11 did not leave full screen"
[ "$(placed "$main")" = "$X $Y $W $H" ] || fail "after full screen the window is at $(placed "$main"), not $X $Y $W $H"
on_screen "$main" 1920 1080 || fail "after full screen the frame is off the screen"
echo "  back at ($X, $Y), ${W}x$H"

echo "== the screen shrinks to 1024 x 768: the window refits"
screen_size 1024 768 || fail "xrandr could not make the screen 1024 x 768"
for _ in $(seq 40); do on_screen "$main" 1024 768 && break; sleep 0.1; done
on_screen "$main" 1024 768 || fail "the window did not refit the smaller screen: $(placed "$main")"
read -r _ _ w h < <(placed "$main")
[ "$w" -ge 900 ] || fail "refitted, the window is ${w}x$h: not the largest that fits"
echo "  ${w}x$h, its frame on the screen"
stop
screen_size 1920 1080 || fail "xrandr could not give the screen its size back"

echo "== --scale 2: every game pixel a 2 x 2 block; full screen kept for the next run"
start --scale 2
main=$(window "Zindy's Quorble V2.0" 20)
[ -n "$main" ] || fail "the main window did not appear with --scale 2"
[ "$(size "$main")" = "1264x954" ] || fail "--scale 2 gave $(size "$main"), not 1264 x (906 + 48)"
dialog=$(window "Enter Player Name" 20)
[ -n "$dialog" ] || fail "the setup dialog did not appear"
key "$dialog" Return  # the game's window takes no keys while the dialog is up
sleep 2
read -r X Y _ _ < <(placed "$main")
import -window root "png:$work/window.png"
convert "$work/window.png" -crop "1264x906+$X+$Y" +repage "$work/picture.png"
# Crisp: the picture sampled down to one pixel in four and up again is the picture itself.
convert "$work/picture.png" -sample 50% -sample 200% "$work/blocks.png"
differ=$(compare -metric AE "$work/picture.png" "$work/blocks.png" null: 2>&1 || true)
[ "$differ" = "0" ] || fail "$differ pixels of the picture are not in whole 2 x 2 blocks"
key "$main" F11
for _ in $(seq 150); do fullscreen "$main" && break; sleep 0.1; done
fullscreen "$main" || fail "F11 did not make the window full screen"
# The settings file is written beside the window, a moment after it changed.
for _ in $(seq 300); do
  grep -qs "fullScreen=1" "$work/config/zindys-quorble/zindys-quorble.ini" && break
  sleep 0.1
done
stop
grep -q "fullScreen=1" "$work/config/zindys-quorble/zindys-quorble.ini" ||
  fail "full screen was not kept in the settings file"
start
main=$(window "Zindy's Quorble V2.0" 20)
[ -n "$main" ] || fail "the main window did not appear the next time"
for _ in $(seq 150); do fullscreen "$main" && break; sleep 0.1; done
fullscreen "$main" || fail "the next run did not start full screen"
dialog=$(window "Enter Player Name" 20)
[ -n "$dialog" ] || fail "the setup dialog did not appear in full screen"
key "$dialog" Return
sleep 1
echo "== started full screen, F11: the window it would have started as, its frame on the screen"
key "$main" F11
for _ in $(seq 150); do ! fullscreen "$main" && on_screen "$main" 1920 1080 && break; sleep 0.1; done
fullscreen "$main" && fail "F11 did not leave full screen"
on_screen "$main" 1920 1080 || fail "the frame is off the screen after F11: $(placed "$main")"
read -r _ _ w h < <(placed "$main")
# --scale 2 held for its run only: the window the settings choose, the largest that fits.
[ "$w" -ge 1380 ] && [ "$h" -ge 1040 ] || fail "the window is ${w}x$h after F11, not the largest that fits"
stop
echo "  every game pixel a 2 x 2 block; the next run full screen, then ${w}x$h on the screen"

# The game under a weston of ours on Wayland alone, with the protocol log; $1 the socket, then
# the program's arguments.
start_wayland() {
  local socket=$1
  shift
  (cd "$work" && exec env -u DISPLAY XDG_CONFIG_HOME="$work/wayland-config" XDG_RUNTIME_DIR="$runtime" \
    WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland SDL_AUDIODRIVER=dummy WAYLAND_DEBUG=client \
    "$program" "$@" >"$work/game.log" 2>&1) &
  game=$!
}
weston_on() {  # socket, backend, options...
  local socket=$1
  shift
  XDG_RUNTIME_DIR="$runtime" weston --socket="$socket" --idle-time=0 "$@" >"$work/$socket.log" 2>&1 &
  started+=($!)
  for _ in $(seq 100); do [ -S "$runtime/$socket" ] && break; sleep 0.1; done
  [ -S "$runtime/$socket" ] || fail "weston $* did not start"
}
confinement='zwp_pointer_constraints_v1@[0-9]*\.confine_pointer(new id zwp_confined_pointer_v1@[0-9]*, wl_surface@[0-9]*, wl_pointer@[0-9]*'

echo "== Wayland: the pointer confinement under weston"
if command -v weston >/dev/null &&
  ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1; then
  runtime="$work/xdg"
  mkdir -m 700 "$runtime"
  # The headless back end has no seat, so no pointer to confine: the game says nothing of it
  # and plays on.
  weston_on wayland-headless --backend=headless-backend.so
  start_wayland wayland-headless
  for _ in $(seq 100); do grep -q 'set_title("Enter Player Name")' "$work/game.log" && break; sleep 0.1; done
  grep -q 'set_title("Enter Player Name")' "$work/game.log" || fail "Wayland, headless: the opening did not run"
  grep -q 'zwp_pointer_constraints_v1@[0-9]*\.confine_pointer' "$work/game.log" &&
    fail "Wayland, headless: a confinement was asked for without a pointer"
  said=$(grep -v '^\[' "$work/game.log" || true)
  [ -z "$said" ] || fail "Wayland, headless: the game said: $said"
  stop
  echo "  headless, no seat: nothing asked, nothing said, the opening ran"
  # Weston's X11 back end on our X server gives it a seat with a pointer, moved by moving ours
  # over weston's window; with a window manager framing that window, weston gets no motion.
  kill "$openbox_pid"
  wait "$openbox_pid" 2>/dev/null || true
  weston_on wayland-seat --backend=x11-backend.so --width=1400 --height=1000
  output=$(xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "Weston Compositor.*/\1/p' | head -n 1)
  [ -n "$output" ] || fail "Wayland: weston's window is not on the X server"
  # In a window the pointer stays free: nothing is asked, and it leaves the window.
  start_wayland wayland-seat --scale 1
  for _ in $(seq 200); do grep -q 'set_title("Enter Player Name")' "$work/game.log" && break; sleep 0.1; done
  grep -q 'set_title("Enter Player Name")' "$work/game.log" || fail "Wayland: the opening did not run"
  sleep 1
  xdotool mousemove --window "$output" 700 500 key --window "$output" Return 2>/dev/null
  sleep 1
  # Where the pointer is for the game: on its window after an enter, off it after a leave.
  pointer_last() {  # enter or leave, waiting up to half a second for it
    for _ in $(seq 10); do
      grep -E 'wl_pointer@[0-9]+\.(enter|leave)\(' "$work/game.log" | tail -n 1 | grep -q "\\.$1(" && return 0
      sleep 0.05
    done
    return 1
  }
  # Weston places the window where it likes: the pointer looks for it across the output, then
  # goes away from it in small steps, as a hand moves a mouse.
  entered=""
  for y in 200 500 800; do
    for x in 200 500 800 1100; do
      xdotool mousemove --window "$output" "$x" "$y"
      if pointer_last enter; then entered=$x; break 2; fi
    done
  done
  [ -n "$entered" ] || fail "Wayland: the pointer never came onto the window"
  step=40
  [ "$entered" -ge 700 ] && step=-40
  for _ in $(seq 30); do xdotool mousemove_relative -- "$step" 0; sleep 0.02; done
  pointer_last leave || fail "Wayland: in a window the pointer could not leave it"
  grep -q 'confine_pointer' "$work/game.log" && fail "Wayland: in a window the pointer was confined"
  stop
  echo "  in a window: no confinement asked, the pointer left the window"
  # In full screen it is held on the picture, filling the output's height with the strip below
  # it: 1325 x 950 of 1400 x 1000, centred across.
  start_wayland wayland-seat --fullscreen
  held='wl_region@[0-9]*\.add(37, 0, 1325, 950)'
  for _ in $(seq 100); do grep -q "$held" "$work/game.log" && break; sleep 0.1; done
  grep -q "$held" "$work/game.log" || fail "Wayland: full screen asked for no confinement on the picture"
  grep -q "$confinement" "$work/game.log" || fail "Wayland: no pointer confinement was asked for"
  sleep 1
  kill -0 "$game" 2>/dev/null || fail "Wayland: the game did not keep running"
  grep "$held" "$work/game.log" | tail -n 1 | sed 's/^.*-> /  full screen: /'
  stop
else
  echo "  skipped: weston or Qt's Wayland plugin (qt6-wayland) is not installed"
fi
echo "screens: passed"
