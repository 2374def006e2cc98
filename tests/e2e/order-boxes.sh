#!/usr/bin/env bash
# The order form and the boxes around it on a real X server, driven as a family would. A print
# server that takes connections and never answers: Enter pressed while the game waits for it must
# not reach the box that the wait ends in, which stays up until a key pressed while it is shown.
# Then each modal window destroyed by another client, as a desktop's "close window" does to a
# program that it thinks hung: the order form (which ends as if cancelled, with its message), a
# message box, and the quit question (answered No); after each the game takes clicks and keys.
# (Destroyed, not killed: `xkill` and `xdotool windowkill` end the program's whole connection to
# the X server, which no program outlives.)
# A window manager runs, as on a desktop: it gives the focus to each box as it comes.
# Usage: tests/e2e/order-boxes.sh <build dir>   Needs Xvfb, openbox, xdotool, xprop, xwininfo and
# python3.
set -euo pipefail
build=$(cd "${1:?usage: $0 <build dir>}" && pwd)
program=$build/zindys-quorble
pinger=$build/tests/robustness/wm_ping
for tool in "$program" "$pinger"; do
  [ -x "$tool" ] || { echo "order-boxes: build $tool first" >&2; exit 1; }
done
for tool in Xvfb openbox xdotool xprop xwininfo python3; do
  command -v "$tool" >/dev/null || { echo "order-boxes: $tool is missing" >&2; exit 1; }
done

e2e=order-boxes
first_display=170
# shellcheck source=tests/e2e/virtual_display.bash
source "$(dirname "${BASH_SOURCE[0]}")/virtual_display.bash"

# Whether the window $1 is on the screen, by the X server's own word.
mapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# Waits until the window $1 has handled everything the X server sent it so far: it answers a ping
# (the answer comes in the order of its events). Fails after 30 s.
settled() {
  "$pinger" "$1" 30 100 1 | grep -q 'answered 1,' || fail "$2: the window $1 answered no ping"
}

window_manager

# A print server that takes every connection and never answers.
silent=$work/silent.sock
python3 "$(dirname "${BASH_SOURCE[0]}")/../support/silent_socket.py" "$silent" </dev/null >/dev/null 2>&1 &
helpers="$helpers $!"
for _ in $(seq 100); do [ -S "$silent" ] && break; sleep 0.05; done
[ -S "$silent" ] || fail "the silent print server did not start"

(cd "$work" && XDG_CONFIG_HOME="$work/config" CUPS_SERVER="$silent" SDL_AUDIODRIVER=dummy \
  QT_QPA_PLATFORM=xcb exec "$program" --scale 1 >"$work/game.log" 2>&1) &
game=$!
main=$(window "Zindy's Quorble V2.0" 20)
[ -n "$main" ] || fail "the main window did not appear"
for _ in $(seq 200); do xprop -id "$main" WM_STATE 2>/dev/null | grep -q Normal && break; sleep 0.05; done
xprop -id "$main" WM_STATE 2>/dev/null | grep -q Normal || fail "openbox did not take the main window"
dialog=$(window "Enter Player Name" 30)
[ -n "$dialog" ] || fail "no setup dialog after the greeting"
xdotool windowfocus --sync "$dialog" key Return
gone "Enter Player Name" 10 || fail "the setup dialog did not close on Enter"

# The help dialog, opened by a click on the help button, or by F1 with $1 = key. What arrives
# while the game is busy is dropped as it should be, so the press is repeated until it arrives.
open_help() {
  local help=""
  for _ in $(seq 20); do
    if [ "${1:-}" = key ]; then
      xdotool windowfocus --sync "$main" 2>/dev/null || true
      xdotool key F1
    else
      xdotool mousemove --window "$main" 34 423 click 1
    fi
    help=$(window "Help" 1)
    [ -n "$help" ] && break
  done
  echo "$help"
}
# The order form, through the help dialog's first choice.
open_form() {
  local help
  help=$(open_help)
  [ -n "$help" ] || fail "the help button opened no dialog"
  # The first choice has the focus: Space takes it, Enter presses OK.
  xdotool windowfocus --sync "$help" key space Return
  form=$(window "Registration Screen" 10)
  [ -n "$form" ] || fail "the order choice opened no form"
}
# The game takes input after $1: a click and a key each open the help dialog (left with Escape,
# whose box is answered).
takes_input() {
  local how help box
  for how in click key; do
    help=$(open_help "$how")
    [ -n "$help" ] || fail "$1: the game takes no ${how}s"
    xdotool windowfocus --sync "$help" key Escape 2>/dev/null || true
    box=$(window "ERROR" 10)
    [ -n "$box" ] || fail "$1: Escape on the help dialog showed no box"
    xdotool windowfocus --sync "$box" key Return 2>/dev/null || true
    gone "ERROR" 10 || fail "$1: the help dialog's box did not close"
  done
  echo "  ok: after $1 the game takes clicks and keys"
}

echo "== a print server that never answers, Enter pressed while the game waits for it"
open_form
xdotool windowfocus --sync "$form"
xdotool type --delay 20 "Ann Lee"
for text in "12 Elm Street" Springfield PA 19001; do
  xdotool key Tab
  xdotool type --delay 20 "$text"
done
# On by Tab: the country, the five titles, the tax, "Windows 3.1"; then "North America". Then
# Enter goes down, sends the form, and is held all through the wait, repeating, until the box has
# come: a child's impatient key, pressed during the wait however long the machine takes.
xdotool key Tab Tab Tab Tab Tab Tab Tab Tab space Tab Tab space
xdotool keydown Return
gone "Registration Screen" 10 || { xdotool keyup Return; fail "Enter did not send the order form"; }
box=$(window "Error" 30)
[ -n "$box" ] || { xdotool keyup Return; fail "no failure box stayed on the screen for the print server that never answered"; }
settled "$box" "the failure box"
xdotool keyup Return
settled "$box" "the failure box"
mapped "$box" || fail "Enter pressed during the wait closed the box that came after it"
echo "  ok: the box stays up once it has handled every key pressed before it, held or repeated"
xdotool windowfocus --sync "$box" key Return
gone "Error" 10 || fail "Enter pressed while the box is up did not close it"
echo "  ok: Enter pressed while it is up closes it"
takes_input "the print server's box"

echo "== the order form destroyed by another program"
open_form
xdotool windowclose "$form"
box=$(window "Error" 10)
[ -n "$box" ] || fail "the order form destroyed from outside ended without its message"
xdotool windowfocus --sync "$box" key Return
gone "Error" 10 || fail "the order form's message did not close"
echo "  ok: it ended as if cancelled, with \"Error in dialog\""
takes_input "the order form destroyed"

echo "== a message box destroyed by another program"
open_form
xdotool windowclose "$form"
box=$(window "Error" 10)
[ -n "$box" ] || fail "the order form destroyed from outside ended without its message"
xdotool windowclose "$box"
takes_input "a message box destroyed"

echo "== the quit question destroyed by another program"
quit=""
for _ in $(seq 20); do
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  xdotool key Escape
  quit=$(window "Quit" 1)
  [ -n "$quit" ] && break
done
[ -n "$quit" ] || fail "Escape asked no quit question"
xdotool windowclose "$quit"
takes_input "the quit question destroyed"
kill -0 "$game" 2>/dev/null || fail "the game ended when its quit question was destroyed"
echo "  ok: the game goes on, as after No"
echo "order-boxes: passed"
