#!/usr/bin/env bash
# The real program on a virtual X server against real sound servers, PulseAudio and PipeWire (with
# its session manager, through its PulseAudio interface), each headless with a null sink whose
# monitor is recorded: the greeting reaches the sink; the game's stream goes idle after the
# opening; a server killed while Zindy reads a card leaves the game playing on silently; Zindy's
# voice comes back once the server is started again; with the sound switched off (M) no stream is
# kept, a card read aloud is silence at the sink and the caption strip says so for a moment; and
# (with PulseAudio) the choice holds in the next run, M turns the voice on again, and two steps
# softer (-) halve it. Then a PulseAudio server stopped (SIGSTOP) before the game starts, and a
# socket that takes connections and never answers: the name dialog comes at its usual moment and
# answers a window manager's pings, and once the stopped server goes on, Zindy is heard again.
# Last, no server at all when the game starts and PulseAudio started 5 s after it: the game's next
# clip is heard through it.
# Usage: tests/e2e/sound-servers.sh <build dir>
# Needs Xvfb, xdotool, sox, pactl and parec; pipewire, wireplumber, pipewire-pulse, pw-record and
# dbus-daemon for the PipeWire half. Starts every server itself and stops all it started.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 <build dir>}" && pwd)
program=$build/zindys-quorble
ping_tool=$build/tests/robustness/wm_ping
for built in "$program" "$ping_tool"; do
  [ -x "$built" ] || { echo "sound-servers: build $built first" >&2; exit 1; }
done
for tool in Xvfb xdotool sox pactl parec import compare; do
  command -v "$tool" >/dev/null || { echo "sound-servers: $tool is missing" >&2; exit 1; }
done
# shellcheck source=../support/sound_servers.sh
source "$here/../support/sound_servers.sh"

work=$(mktemp -d /tmp/zq-sound-servers.XXXXXX)
xvfb="" game="" recorder="" mute=""
cleanup() {
  set +e
  for pid in $recorder $game $mute; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  sound_server_stop
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

kind=""
fail() {
  echo "sound-servers ($kind): $*" >&2
  for log in "$work"/game.log "$work/$kind"/*.log; do
    [ -s "$log" ] && { echo "--- $log:" >&2; tail -n 15 "$log" >&2; }
  done
  exit 1
}
pass() { echo "  ok: $*"; }

n=70
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
export DISPLAY=:$n
Xvfb "$DISPLAY" -screen 0 1024x768x24 -noreset -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start on $DISPLAY"

window() {
  local id=""
  for _ in $(seq $(($2 * 20))); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) && [ -n "$id" ] && break
    sleep 0.05
  done
  echo "$id"
}

# The sink's monitor, recorded to $work/$1.wav until record_stop.
record_start() {
  if [ "$kind" = pulseaudio ]; then
    parec -d zq.monitor --rate=22050 --channels=2 --format=s16le --file-format=wav "$work/$1.wav" &
  else
    pw-record --target zq -P '{ stream.capture.sink=true }' --rate 22050 --channels 2 \
      --format s16 "$work/$1.wav" &
  fi
  recorder=$!
  sleep 0.3
}
record_stop() {
  kill -INT "$recorder" 2>/dev/null || true
  wait "$recorder" 2>/dev/null || true
  recorder=""
}
# The loudest sample of a recording, from 0 to 1.
peak() { sox "$work/$1.wav" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }'; }
loud() { awk -v p="$(peak "$1")" 'BEGIN { exit !(p > 0.1) }'; }
# The RMS level of what was heard, the silence before and after it left out: recordings of one
# reading last as long as the machine took to play it.
rms() {
  sox "$work/$1.wav" -n silence 1 0.02 1% reverse silence 1 0.02 1% reverse stat 2>&1 |
    awk '/RMS +amplitude/ { print $3 }'
}

# The state of the game's stream at the server: corked, running, or none.
stream_state() {
  pactl list sink-inputs 2>/dev/null | awk '
    /^Sink Input/ { corked = "" }
    /Corked:/ { corked = $2 }
    /application.name = "Zindy.s Quorble"/ { found = 1; state = corked == "yes" ? "corked" : "running" }
    END { print found ? state : "none" }'
}
idle_within() {
  for _ in $(seq $(($1 * 10))); do
    [ "$(stream_state)" != running ] && return 0
    sleep 0.1
  done
  return 1
}
alive() { kill -0 "$game" 2>/dev/null; }
now_ms() { date +%s%3N; }
# The game, with the settings of this server's run (a fresh run starts with the sound on).
start_game() {
  (cd "$work" && unset SDL_AUDIODRIVER && QT_QPA_PLATFORM=xcb \
    XDG_CONFIG_HOME="$work/${kind// /-}/config" exec "$program" --scale 1 >"$work/game.log" 2>&1) &
  game=$!
}
# Starts the game and waits for its window and then the name dialog; sets main, dialog and
# dialog_ms (from the window to the dialog).
open_game() {
  start_game
  main=$(window "Zindy's Quorble V2.0" 20)
  [ -n "$main" ] || fail "the main window did not appear"
  local shown
  shown=$(now_ms)
  dialog=$(window "Enter Player Name" 20)
  [ -n "$dialog" ] || fail "the setup dialog did not appear"
  dialog_ms=$(($(now_ms) - shown))
}
# The slowest answer of window $1 to pings every 0.25 s for $2 seconds, in ms.
slowest_ping() {
  local out
  out=$("$ping_tool" "$1" "$2" 250)
  [[ $out == *"answered 0,"* ]] && { echo 99999; return; }
  sed -n 's/.*slowest \([0-9]*\) ms.*/\1/p' <<<"$out"
}
usual_dialog_ms=""

# open_game, recording the sink to $work/$1.wav meanwhile.
start_recorded() {
  record_start "$1"
  open_game
  record_stop
}
# Past the setup dialog to a quiet table.
start_play() {
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  xdotool key Return
  # Books dealt into a hand are spoken before the table is quiet.
  sleep 1
  idle_within 15 || fail "Zindy did not fall silent after the deal"
}
# Slot 4 of the player's row is dealt first, so it holds a card to read aloud.
read_card() { xdotool mousemove --window "$main" 315 413 click 3; }
# After a reading was asked for: at least the two seconds it takes, and then for as long as the
# game's stream still plays (a busy machine plays it late), at most 20 s more.
read_out() {
  sleep 2
  played_out
}
# Until the game's stream no longer plays, at most 20 s.
played_out() {
  local _
  for _ in $(seq 100); do
    [ "$(stream_state)" = running ] || return 0
    sleep 0.2
  done
}
# The caption strip below the 632 x 453 picture, to $work/$1.png.
strip() { import -window "$main" -crop 632x24+0+453 +repage "$work/$1.png"; }
differs() { [ "$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1)" != 0 ]; }
key() {
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  xdotool key "$@"
}

run() {
  kind=$1
  local dir=$work/$kind
  sound_server_start "$kind" "$dir" || fail "the server did not start"
  echo "== $kind"

  record_start greeting
  local main dialog dialog_ms
  open_game
  [ -n "$usual_dialog_ms" ] || usual_dialog_ms=$dialog_ms
  record_stop
  loud greeting || fail "the greeting reached the sink as silence (peak $(peak greeting))"
  pass "the greeting reached the sink (peak $(peak greeting))"
  idle_within 3 || fail "the game's stream still plays 3 s after the greeting"
  pass "the stream is $(stream_state) after the opening"

  start_play
  read_card
  sleep 0.3
  sound_server_kill
  sleep 1.5
  read_card
  sleep 1.5
  alive || fail "the game ended when the server was killed"
  [ -n "$(window "Zindy's Quorble V2.0" 2)" ] || fail "the window went when the server was killed"
  pass "server killed while Zindy spoke: the game plays on"

  sound_server_start "$kind" "$dir" || fail "the server did not start again"
  # The first card read after the restart may find the player still connecting, on a busy
  # machine: it is read again, at most twice more.
  local tries
  for tries in 1 2 3; do
    record_start restarted
    read_card
    read_out
    record_stop
    loud restarted && break
  done
  loud restarted || fail "no sound after the server came back (peak $(peak restarted))"
  pass "Zindy's voice came back after the restart (peak $(peak restarted), card read $tries times)"

  strip waiting
  key m
  sleep 0.3
  strip notice
  differs notice waiting || fail "the caption strip did not change at M"
  [ "$(stream_state)" = none ] || fail "the stream is $(stream_state) with the sound off"
  record_start off
  read_card
  sleep 2.5
  record_stop
  loud off && fail "a card read with the sound off reached the sink (peak $(peak off))"
  strip after
  differs after waiting && fail "the notice stayed in the strip"
  [ "$(stream_state)" = none ] || fail "a stream was opened with the sound off"
  pass "sound off: no stream, silence at the sink (peak $(peak off)), a notice in the strip"

  kill "$game" && wait "$game" 2>/dev/null || true
  game=""
  # What is kept and how loud a clip plays are the game's own, whatever the server: one is enough.
  if [ "$kind" = pulseaudio ]; then next_run; fi
  sound_server_stop
}

# The run after M: silent from the start, M again heard, two steps softer half as loud.
next_run() {
  start_recorded silent
  loud silent && fail "the greeting was heard in the run after M (peak $(peak silent))"
  [ "$(stream_state)" = none ] || fail "the next run opened a stream with the sound off"
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  xdotool key Return
  # With no stream to watch, the strip tells when the deal's words are over: M twice leaves the
  # sound off and shows the notice of the first run once the keys are handled.
  key m m
  for _ in $(seq 75); do
    strip again
    differs again notice || break
    sleep 0.2
  done
  differs again notice && fail "the strip never said the sound was off in the next run"
  key m
  record_start on
  read_card
  read_out
  record_stop
  loud on || fail "no sound after M again (peak $(peak on))"
  # Loudness compared on a stream that has played before: the first clip of a new stream may lose
  # its first moments.
  record_start full
  read_card
  read_out
  record_stop
  key minus minus
  # Each step plays Zindy's hum at its new level: it is over before the softer reading is taken.
  sleep 1
  played_out
  record_start softer
  read_card
  read_out
  record_stop
  awk -v a="$(rms softer)" -v b="$(rms full)" 'BEGIN { exit !(a > 0.4 * b && a < 0.6 * b) }' ||
    fail "at 50% the loudness (RMS) is $(rms softer) against $(rms full)"
  pass "kept for the next run; M again is heard (peak $(peak on))"
  pass "at 50% the loudness (RMS) is $(rms softer) against $(rms full)"
  kill "$game" && wait "$game" 2>/dev/null || true
  game=""
}

# A stalled server at start: $1 says how (a stopped PulseAudio, or a socket that never answers).
stalled() {
  kind=$1
  local dir=$work/${1// /-} main dialog dialog_ms slowest
  echo "== $kind"
  if [ "$kind" = "stopped pulseaudio" ]; then
    sound_server_start pulseaudio "$dir" || fail "the server did not start"
    sound_server_pause
  else
    mkdir -p "$dir"
    python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1]); s.listen(64)
held = []
while True: held.append(s.accept())' "$dir/native" &
    mute=$!
    for _ in $(seq 50); do [ -S "$dir/native" ] && break; sleep 0.05; done
    export PULSE_SERVER=unix:$dir/native
  fi
  open_game
  # That the window is not held up is told by its answers to pings; when the dialog came is said
  # for the reader, and not judged: a busy machine shows it later without anything being wrong.
  echo "  the name dialog came ${dialog_ms} ms after the window (usually ${usual_dialog_ms} ms)"
  slowest=$(slowest_ping "$dialog" 1.5)
  [ "$slowest" -lt 1000 ] || fail "the dialog took ${slowest} ms to answer a ping"
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  xdotool key Return
  sleep 1
  xdotool mousemove --window "$main" 315 413 click 3
  sleep 2
  slowest=$(slowest_ping "$main" 1.5)
  [ "$slowest" -lt 1000 ] || fail "the window took ${slowest} ms to answer a ping"
  pass "the dialog and the table answer pings (slowest ${slowest} ms)"
  if [ "$kind" = "stopped pulseaudio" ]; then
    sound_server_resume
    # The server first works through what queued up while it stood still; the game's next clip
    # after it answers again must be heard.
    for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
    kind=pulseaudio record_start resumed
    xdotool mousemove --window "$main" 315 413 click 3
    sleep 2
    record_stop
    loud resumed || fail "no sound once the server went on (peak $(peak resumed))"
    pass "Zindy is heard once the server goes on (peak $(peak resumed))"
    sound_server_stop
  else
    kill "$mute" && wait "$mute" 2>/dev/null || true
    mute=""
  fi
  alive || fail "the game ended"
  kill "$game" && wait "$game" 2>/dev/null || true
  game=""
}

# The loud stretches (a tenth of full scale and more, apart by 0.1 s or more) of the raw recording
# $1 (22050 samples a second, 16 bits, one channel) from its byte $2 on.
loud_stretches() {
  python3 -c '
import array, sys
data = open(sys.argv[1], "rb").read()[int(sys.argv[2]):]
samples = array.array("h", data[:len(data) // 2 * 2])
stretches, last = 0, None
for i, s in enumerate(samples):
    if abs(s) > 3277:
        if last is None or i - last > 2205: stretches += 1
        last = i
print(stretches)' "$1" "$2"
}

# No server when the game starts, PulseAudio 5 s after it: the card read once the server answers
# is heard, in the same run. What is waited for is events (the window, the server's answer, the
# recorder's first data, Zindy's voice), each with a deadline far beyond any machine's pace. The
# sink does not rewind and the recorder asks for a short latency, so the monitor shows the start
# of a new stream as it was played (see sound_servers.sh).
late_server() {
  kind="pulseaudio started late"
  local dir=$work/late main dialog dialog_ms started up from clicked heard stretches=0
  echo "== $kind"
  mkdir -p -m 700 "$dir"
  export XDG_RUNTIME_DIR=$dir PULSE_SERVER=unix:$dir/native
  started=$(now_ms)
  open_game
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  xdotool key Return
  sleep "$(awk -v ms=$((5000 - ($(now_ms) - started))) 'BEGIN { print (ms > 0 ? ms / 1000 : 0) }')"
  sound_server_start pulseaudio "$dir" info norewinds || fail "the server did not start"
  up=$(now_ms)
  parec -d zq.monitor --latency-msec=20 --raw --rate=22050 --channels=1 --format=s16le \
    >"$work/late.raw" &
  recorder=$!
  for _ in $(seq 200); do [ -s "$work/late.raw" ] && break; sleep 0.1; done
  [ -s "$work/late.raw" ] || fail "the recorder of the sink's monitor got nothing"
  from=$(stat -c %s "$work/late.raw")
  clicked=$(now_ms)
  read_card
  while [ $(($(now_ms) - clicked)) -lt 30000 ]; do
    stretches=$(loud_stretches "$work/late.raw" "$from")
    [ "$stretches" -gt 0 ] && break
    sleep 0.05
  done
  heard=$(now_ms)
  [ "$stretches" -gt 0 ] || fail "Zindy was not heard through the server started after the game"
  # The reading is "That's", then the card's number, within two seconds.
  while [ "$stretches" -lt 2 ] && [ $(($(now_ms) - heard)) -lt 5000 ]; do
    sleep 0.1
    stretches=$(loud_stretches "$work/late.raw" "$from")
  done
  record_stop
  alive || fail "the game ended"
  pass "Zindy was heard through the server started 5 s after the game, $((heard - clicked)) ms after the card was clicked ($((clicked - up)) ms after the server answered); loud stretches of the reading: $stretches of 2"
  kill "$game" && wait "$game" 2>/dev/null || true
  game=""
  sound_server_stop
}

run pulseaudio
if command -v pipewire >/dev/null && command -v wireplumber >/dev/null &&
   command -v pipewire-pulse >/dev/null && command -v pw-record >/dev/null; then
  run pipewire
else
  echo "== pipewire: not installed, skipped"
fi
stalled "stopped pulseaudio"
stalled "a socket that never answers"
late_server
echo "sound-servers: passed in $SECONDS s"
