# Sourced by the end-to-end scripts that run the real program on a virtual X server of their own:
# a work folder, Xvfb on a display nobody uses (from $first_display up), the ids of visible windows
# by title, and on every way out the end of the program ($game) and of Xvfb and the removal of the
# work folder. Set $e2e (the script's name, for its messages) and $first_display first; $screen
# sets the screen's size (1024x768x24 unless set), and a function `on_failure`, where the script
# defines one, runs before a failure's exit. A script adds the processes of its own helpers to
# $helpers, to be ended with the program; `window_manager` puts openbox on the display, and
# `leave_setup_dialog` waits for a started program's window and leaves its setup dialog.
work=$(mktemp -d "/tmp/zq-${e2e:?}.XXXXXX")
xvfb=""
game=""
audio_copier=""
helpers=""
wm=""
cleanup() {
  set +e
  for pid in $game $audio_copier $helpers $wm $xvfb; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
  echo "$e2e: $*" >&2
  if [ -s "$work/game.log" ]; then
    echo "--- the program said:" >&2
    cat "$work/game.log" >&2
  fi
  if declare -F on_failure >/dev/null; then on_failure; fi
  exit 1
}

n=${first_display:?}
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
export DISPLAY=:$n
Xvfb "$DISPLAY" -screen 0 "${screen:-1024x768x24}" -noreset -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.05
done
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start on $DISPLAY"

# Openbox on the display, managing the windows mapped from now on.
window_manager() {
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm=$!
  # (Read whole, not piped into grep -q: with pipefail a grep that stops early fails the pipe.)
  # Once seen, the mark is not read again: openbox sets it anew as it starts up, and a second
  # look can fall in between.
  local started=""
  for _ in $(seq 600); do
    [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *window* ]] && started=1 && break
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$started" ] || fail "openbox did not start: $(cat "$work/openbox.log")"
  # Openbox says it is there before it takes the windows that are mapped: its desktop, set last.
  for _ in $(seq 600); do
    [[ $(xprop -root _NET_CURRENT_DESKTOP 2>/dev/null) == *=\ [0-9]* ]] && break
    sleep 0.05
  done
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
# Whether the window titled $1 is gone within $2 seconds.
gone() {
  for _ in $(seq $(($2 * 20))); do
    [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ] && return 0
    sleep 0.05
  done
  return 1
}

# Answers with Enter every box titled $1 that comes before the program $game ends (a box that
# stays, its key lost while it was opening, is answered again), waiting up to 20 s for the end.
# Sets `answered` to the boxes answered and `status` to the program's exit status, or to nothing
# if it is still running.
answer_until_end() {
  local last="" since=0 box
  answered=0
  status=""
  for _ in $(seq 400); do
    if ! kill -0 "$game" 2>/dev/null; then
      wait "$game" && status=0 || status=$?
      return 0
    fi
    box=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    if [ -n "$box" ] && { [ "$box" != "$last" ] || [ $((SECONDS - since)) -ge 2 ]; }; then
      [ "$box" = "$last" ] || answered=$((answered + 1))
      last=$box
      since=$SECONDS
      xdotool windowfocus --sync "$box" 2>/dev/null || true
      xdotool key Return
    fi
    sleep 0.05
  done
}

# SDL's disk driver writes its file anew each time the player opens the device, and the player
# closes the device when nothing plays: the driver writes into a pipe instead, and everything it
# ever wrote is collected in the file $1, one recording of the whole run. Sets $audio_pipe, for
# SDL_DISKAUDIOFILE.
disk_audio() {
  audio_pipe=$work/disk-audio.pipe
  mkfifo "$audio_pipe"
  : >"$1"
  python3 -c '
import sys
with open(sys.argv[2], "ab", buffering=0) as out:
    while True:
        with open(sys.argv[1], "rb", buffering=0) as pipe:
            while chunk := pipe.read(1 << 16):
                out.write(chunk)
' "$audio_pipe" "$1" </dev/null >/dev/null 2>&1 &
  audio_copier=$!
}

# Waits for the program's main window (its id in $main) and its setup dialog, and leaves the
# dialog with Enter, pressed again while the dialog stays: a key pressed as it takes the focus can
# be lost. $1, where given, says which run in the messages.
leave_setup_dialog() {
  local about=${1:+ ($1)} dialog
  main=$(window "Zindy's Quorble V2.0" 20)
  [ -n "$main" ] || fail "the main window did not appear$about"
  dialog=$(window "Enter Player Name" 20)
  [ -n "$dialog" ] || fail "the setup dialog did not appear$about"
  for _ in 1 2 3; do
    timeout 5 xdotool windowactivate --sync "$dialog" 2>/dev/null || true
    xdotool key Return
    gone "Enter Player Name" 5 && break
  done
  gone "Enter Player Name" 1 || fail "the setup dialog did not close on Enter$about"
}
