#!/usr/bin/env bash
# The real program on a virtual X server, played from the keyboard alone (xdotool key, no mouse):
# the setup dialog left with Enter, the focus mark shown by the first key, a whole game played
# with the arrow keys and Enter or Space until the puzzle is up (told by its background's
# pixels), the puzzle cut into four with its button, then Escape's questions back to the table
# and out of the program. The game's clock runs fast (ZQ_TICK_RATE), so the game takes seconds.
# Usage: tests/e2e/keyboard.sh <build dir> [folder to keep the screenshots in]
# Needs Xvfb, xdotool and ImageMagick (import, convert).
set -euo pipefail
build=$(cd "${1:?usage: $0 <build dir> [screenshot folder]}" && pwd)
keep=${2:-}
program=$build/zindys-quorble
[ -x "$program" ] || { echo "keyboard: build $program first" >&2; exit 1; }
for tool in Xvfb xdotool import convert od md5sum; do
  command -v "$tool" >/dev/null || { echo "keyboard: $tool is missing" >&2; exit 1; }
done

rate=25
# The screenshot of a failure, where screenshots are kept.
on_failure() {
  if [ -n "$keep" ] && [ -n "${main:-}" ]; then
    mkdir -p "$keep"
    import -window "$main" "$keep/failed.png" 2>/dev/null || true
  fi
}
e2e=keyboard
first_display=140
# shellcheck source=tests/e2e/virtual_display.bash
source "$(dirname "${BASH_SOURCE[0]}")/virtual_display.bash"
keys() { xdotool key --delay 12 "$@"; }
# The game's picture (its top-left 632 x 453 pixels) as raw RGB, and the colour of one of them.
capture() { import -window "$main" -crop 632x453+0+0 -depth 8 "rgb:$work/now.rgb" 2>/dev/null; }
pixel() { od -An -tu1 -j $(((($2) * 632 + ($1)) * 3)) -N3 "$work/now.rgb" | tr -s ' ' | sed 's/^ //'; }
shot() { [ -z "$keep" ] || { mkdir -p "$keep"; import -window "$main" "$keep/$1.png"; }; }
# Pure yellow pixels of the picture: the focus mark's colour.
yellow() { convert -size 632x453 -depth 8 "rgb:$work/now.rgb" txt:- | grep -c '#FFFF00' || true; }

(cd "$work" && XDG_CONFIG_HOME="$work/config" ZQ_TICK_RATE=$rate SDL_AUDIODRIVER=dummy \
  QT_QPA_PLATFORM=xcb exec "$program" --scale 1 >"$work/game.log" 2>&1) &
game=$!
started=$(date +%s)

echo "== the setup dialog, left with Enter"
main=$(window "Zindy's Quorble V2.0" 20)
[ -n "$main" ] || fail "the main window did not appear"
dialog=$(window "Enter Player Name" 20)
[ -n "$dialog" ] || fail "the setup dialog did not appear"
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
keys Return
gone "Enter Player Name" 10 || fail "the setup dialog did not close on Enter"
xdotool windowfocus --sync "$main" 2>/dev/null || true
sleep 0.5

# Up from anywhere on the table ends on Zindy; the mark there is proof that the keys were handled,
# so that whatever the last key started is over. Keys that come while Zindy speaks are thrown
# away with the clicks, so they are sent again until they arrive.
to_zindy() {
  for _ in $(seq 100); do
    keys Up Up Up
    for _ in 1 2 3; do
      capture
      [ "$(pixel 246 85)" = "255 255 0" ] && return 0  # the yellow of the mark on Zindy
      [ "$(pixel 5 5)" = "255 0 0" ] && return 0  # the puzzle is up: no Zindy there
      sleep 0.05
    done
  done
  fail "the focus mark did not come to Zindy"
}

echo "== the focus mark"
sleep 1  # the dealt books are laid down
capture
before=$(yellow)
to_zindy
shot mark-zindy
after=$(yellow)
[ "$after" -gt $((before + 300)) ] || fail "no focus mark: $before yellow pixels before, $after after"

echo "== a whole game from the keyboard"
# From Zindy, Down is the pond and Down again the middle card (slot 4, which a hand never lacks);
# the other cards are that many steps left or right.
press() {  # pond | a slot 1..7
  local path=(Down)
  if [ "$1" != pond ]; then
    path+=(Down)
    local k
    for ((k = $1; k < 4; k++)); do path+=(Left); done
    for ((k = 4; k < $1; k++)); do path+=(Right); done
  fi
  presses=$((presses + 1))
  keys "${path[@]}" "$([ $((presses % 2)) -eq 0 ] && echo Return || echo space)"
}
presses=0
rounds=0
while :; do
  rounds=$((rounds + 1))
  [ "$rounds" -le 400 ] || fail "the game did not end after $presses presses"
  to_zindy
  [ "$(pixel 5 5)" = "255 0 0" ] && break  # the puzzle's border
  state=$(md5sum <"$work/now.rgb")
  cards=()
  for k in 1 2 3 4 5 6 7; do
    [ "$(pixel $((70 * k + 35)) 440)" = "255 255 255" ] && cards+=("$k")
  done
  # The go-fish sign on the pond: Zindy has asked, and the pond is the likelier answer.
  if [ "$(pixel 313 306)" = "0 0 255" ]; then
    order=(pond "${cards[@]}")
  else
    order=("${cards[@]}" pond)
  fi
  moved=""
  for place in "${order[@]}"; do
    press "$place"
    to_zindy
    if [ "$(md5sum <"$work/now.rgb")" != "$state" ]; then
      moved=yes
      break
    fi
  done
  [ -n "$moved" ] || fail "no place moved the game on (cards: ${cards[*]})"
done
took=$(($(date +%s) - started))
[ "$(pixel 20 400)" = "0 255 255" ] || fail "the puzzle's background is not on the screen"
shot puzzle
echo "   the puzzle after $presses presses in $rounds rounds"

echo "== the puzzle from the keyboard"
# Up went to the board, the one whole piece; Tab goes on to button 4, Enter cuts the picture into
# four pieces, with their blue frames.
keys Tab
sleep 0.2
capture
board=$(md5sum <"$work/now.rgb")
shot puzzle-mark
keys Return
sleep 0.5
capture
[ "$(md5sum <"$work/now.rgb")" != "$board" ] || fail "Enter on button 4 changed nothing"
[ "$(pixel 316 150)" = "0 0 255" ] || [ "$(pixel 317 150)" = "0 0 255" ] ||
  fail "no frame between the pieces: $(pixel 316 150)"
shot puzzle-four

echo "== Escape: back to Zindy, then the quit question"
keys Escape
sure=$(window "Are you sure." 10)
[ -n "$sure" ] || fail "Escape on the puzzle asked nothing"
xdotool windowfocus --sync "$sure" 2>/dev/null || true
keys Return
gone "Are you sure." 5 || fail "the question did not close"
xdotool windowfocus --sync "$main" 2>/dev/null || true
sleep 0.5
capture
[ "$(pixel 5 5)" != "255 0 0" ] || fail "Yes did not go back to the table"
keys Escape
quit=$(window "Quit" 10)
[ -n "$quit" ] || fail "Escape on the table asked nothing"
xdotool windowfocus --sync "$quit" 2>/dev/null || true
keys Return
answer_until_end "Order Zindy's Quorble"
[ -n "$status" ] || fail "the program did not end after the closing messages ($answered answered)"
[ "$answered" -eq 3 ] || fail "$answered closing messages came, not 3"
game=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "keyboard: passed (a whole game in $presses presses, $took s at $rate ticks a millisecond)"
