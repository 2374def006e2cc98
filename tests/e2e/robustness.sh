#!/usr/bin/env bash
# The real program on desktops that let it down: no display, a display that points nowhere or goes
# away, a Wayland session (and its compositor going away), a settings lock that is a FIFO or another
# machine's, a sound server killed in the middle of the games, a printer removed while its job is
# open; then one whole game under valgrind.
# Usage: tests/e2e/robustness.sh [build dir]   Starts its own Xvfb (:83, :85, :86), weston,
# pulseaudio and cupsd where they are installed, and stops every process it started, whatever
# happens.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build/test}" && pwd)
game="$build/zindys-quorble"
one_game="$build/tests/robustness/one_game"
printer_goes_away="$build/tests/robustness/printer_goes_away"
pinger="$build/tests/robustness/wm_ping"
for program in "$game" "$one_game" "$printer_goes_away" "$pinger"; do
  [ -x "$program" ] || { echo "robustness: build $program first" >&2; exit 1; }
done

x_display=:83
nowhere_display=:84
shallow_display=:85
settings_display=:86
work=$(mktemp -d /tmp/zq-robustness.XXXXXX)
chmod 700 "$work"
started=()  # every process we started, stopped by cleanup
queue=ZQ_Robustness_PDF
previous_printer=""
failures=0

cleanup() {
  set +e
  local pid
  # The queue goes before the scheduler we may have started.
  if command -v lpadmin >/dev/null && lpstat -r 2>/dev/null | grep -q "is running"; then
    lpadmin -x "$queue" 2>/dev/null
    [ -n "$previous_printer" ] && lpadmin -d "$previous_printer" 2>/dev/null
  fi
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${started[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap "exit 130" INT TERM
ulimit -c 0  # a crash shows in the exit status; no core files left behind

pass() { echo "  ok: $*"; }
fail() { echo "  FAILED: $*"; failures=$((failures + 1)); }

# Runs the game in a clean environment plus the given variables; sets status and output.
run_game() {  # seconds, VAR=value...
  local seconds=$1
  shift
  set +e
  output=$(env -i PATH="$PATH" HOME="$work" SDL_AUDIODRIVER=dummy "$@" \
    timeout -s KILL "$seconds" "$game" 2>&1)
  status=$?
  set -e
}

# Exits with status 2 and the plain message: no abort (134), no crash, no hang (137).
expect_plain_refusal() {  # what, VAR=value...
  local what=$1
  shift
  run_game 20 "$@"
  if [ "$status" -eq 2 ] && grep -q "needs a graphical desktop" <<<"$output" &&
    [ "$(wc -l <<<"$output")" -eq 1 ]; then
    pass "$what: exit 2, \"$(head -c 60 <<<"$output")...\""
  else
    fail "$what: exit $status: $output"
  fi
}

echo "== no display"
expect_plain_refusal "neither DISPLAY nor WAYLAND_DISPLAY"
expect_plain_refusal "a DISPLAY that points nowhere" DISPLAY="$nowhere_display"
expect_plain_refusal "a WAYLAND_DISPLAY that points nowhere" XDG_RUNTIME_DIR="$work" \
  WAYLAND_DISPLAY=wayland-nowhere
expect_plain_refusal "a WAYLAND_DISPLAY without XDG_RUNTIME_DIR" WAYLAND_DISPLAY=wayland-0
expect_plain_refusal "QT_QPA_PLATFORM=wayland without a compositor" XDG_RUNTIME_DIR="$work" \
  QT_QPA_PLATFORM=wayland
expect_plain_refusal "QT_QPA_PLATFORM=xcb without DISPLAY" QT_QPA_PLATFORM=xcb
# Past our own check: the toolkit fails by itself and must not abort.
run_game 20 QT_QPA_PLATFORM=no-such-platform
if [ "$status" -eq 2 ] && grep -q "could not open its window" <<<"$output"; then
  pass "a QT_QPA_PLATFORM that names no platform: exit 2, \"$(tail -1 <<<"$output")\""
else
  fail "a QT_QPA_PLATFORM that names no platform: exit $status: $output"
fi

# Starts the game in the background in a clean environment plus the given variables.
start_game() {  # log file, VAR=value...
  local log=$1
  shift
  env -i PATH="$PATH" HOME="$work" SDL_AUDIODRIVER=dummy "$@" "$game" >"$log" 2>&1 &
  game_pid=$!
  started+=("$game_pid")
}
# The game must still run after `seconds`, then leave without a crash once its display is gone.
check_runs_then_survives_losing() {  # what, log, seconds, server pid
  local what=$1 log=$2 seconds=$3 server=$4 code
  sleep "$seconds"
  if ! kill -0 "$game_pid" 2>/dev/null; then
    fail "$what: the game did not keep running: $(cat "$log")"
    return
  fi
  pass "$what: running after ${seconds}s"
  kill "$server"
  for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  set +e
  wait "$game_pid"
  code=$?
  set -e
  if [ "$code" -lt 128 ]; then
    pass "$what: the display went away; the game left with status $code"
  else
    fail "$what: the display went away; the game died with status $code: $(tail -5 "$log")"
  fi
}

echo "== X11 (Xvfb $x_display)"
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  Xvfb "$x_display" -screen 0 1024x768x24 -noreset -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  started+=("$xvfb_pid")
  for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
  export DISPLAY=$x_display
  # A FIFO in the settings file's place: opening it would wait for a writer for ever.
  settings="$work/.config/zindys-quorble/zindys-quorble.ini"
  mkdir -p "$(dirname "$settings")"
  mkfifo "$settings"
  # Spool folders that earlier runs left in TMPDIR: an empty one is stale and goes, one with a
  # file in it may be a running game's and stays.
  mkdir -p "$work/tmp/zindys-quorble-print.Stale1" "$work/tmp/zindys-quorble-print.InUse1"
  touch "$work/tmp/zindys-quorble-print.InUse1/job"
  start_ms=$(($(date +%s%N) / 1000000))
  start_game "$work/x11.log" DISPLAY="$x_display" TMPDIR="$work/tmp"
  window=""
  # Opening the FIFO would wait for ever: a window that comes at all, however late on a busy
  # machine, did not open it.
  for _ in $(seq 600); do
    window=$(xdotool search --name "^Zindy's Quorble V2.0$" 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.1
  done
  took_ms=$(($(date +%s%N) / 1000000 - start_ms))
  if [ -n "$window" ]; then pass "X11: the window is on the screen"; else fail "X11: no window"; fi
  if [ -n "$window" ] && [ -p "$settings" ]; then
    pass "X11: a FIFO as the settings file: the window came after $took_ms ms, the FIFO left alone"
  else
    fail "X11: a FIFO as the settings file: window '$window' after $took_ms ms"
  fi
  rm -f "$settings"
  if [ ! -e "$work/tmp/zindys-quorble-print.Stale1" ] && [ -e "$work/tmp/zindys-quorble-print.InUse1/job" ]; then
    pass "X11: the empty spool folder of an earlier run was removed, the one in use kept"
  else
    fail "X11: spool folders at start: $(ls -A "$work/tmp")"
  fi
  unset DISPLAY
  check_runs_then_survives_losing "X11" "$work/x11.log" 3 "$xvfb_pid"
else
  echo "  skipped: Xvfb or xdotool is not installed"
fi

echo "== a settings lock that is no lock of ours"
# The settings are written when F2 hides the caption strip. A FIFO in the lock file's place would
# wait for a writer for ever once opened; a lock that names another machine cannot be told stale
# until it is old enough. Either way the window must answer every ping of a window manager, before
# F2, while it is handled and after it; what the window waits for here is events (its window, its
# pings, its new size), with deadlines far beyond any machine's pace, so only a window that stops
# answering fails.
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  Xvfb "$settings_display" -screen 0 1024x768x24 -noreset -nolisten tcp >"$work/xvfb-settings.log" 2>&1 &
  settings_xvfb=$!
  started+=("$settings_xvfb")
  for _ in $(seq 100); do DISPLAY=$settings_display xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
  # Prints the id of the visible window titled $1 once there is one, within $2 seconds.
  shown_within() {
    local id=""
    for _ in $(seq $(($2 * 10))); do
      id=$(DISPLAY=$settings_display xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) &&
        [ -n "$id" ] && break
      sleep 0.1
    done
    echo "$id"
  }
  answered() { wc -l 2>/dev/null <"$1" || echo 0; }
  # True once `answered $1` reaches $2, within $3 seconds.
  answers_reach() {
    for _ in $(seq $(($3 * 10))); do [ "$(answered "$1")" -ge "$2" ] && return 0; sleep 0.1; done
    return 1
  }
  settings_attack() {  # name, what, the lock's maker (given the settings file and a step)
    local name=$1 what=$2 make=$3 config=$work/settings-$1 main dialog before after progress n
    local ini=$work/settings-$1/zindys-quorble/zindys-quorble.ini
    mkdir -p "$(dirname "$ini")"
    printf '[General]\ncaptions=1\n' >"$ini"
    progress=$work/settings-$name.progress
    start_game "$work/settings-$name.log" DISPLAY="$settings_display" XDG_CONFIG_HOME="$config"
    main=$(shown_within "Zindy's Quorble V2.0" 60)
    dialog=$(shown_within "Enter Player Name" 120)
    if [ -z "$main" ] || [ -z "$dialog" ]; then
      fail "$what: the window '$main' or the setup dialog '$dialog' did not come: $(tail -3 "$work/settings-$name.log")"
      kill "$game_pid" 2>/dev/null
      return
    fi
    DISPLAY=$settings_display xdotool windowfocus --sync "$dialog" key Return 2>/dev/null || true
    for _ in $(seq 600); do
      DISPLAY=$settings_display xdotool search --onlyvisible --name "^Enter Player Name\$" >/dev/null 2>&1 || break
      sleep 0.1
    done
    DISPLAY=$settings_display "$pinger" "$main" 600 250 0 "$progress" >"$work/settings-$name.ping" &
    local ping_pid=$!
    started+=("$ping_pid")
    answers_reach "$progress" 1 60 || fail "$what: no ping was answered before F2"
    before=$(DISPLAY=$settings_display xdotool getwindowgeometry "$main" | awk '/Geometry/ { print $2 }')
    "$make" "$ini" place
    DISPLAY=$settings_display xdotool windowfocus --sync "$main" key F2 2>/dev/null || true
    after=$before
    for _ in $(seq 600); do
      after=$(DISPLAY=$settings_display xdotool getwindowgeometry "$main" 2>/dev/null | awk '/Geometry/ { print $2 }')
      [ "$after" != "$before" ] && break
      sleep 0.1
    done
    [ "$after" != "$before" ] || fail "$what: F2 did not hide the caption strip within 60 s ($before)"
    # Pings answered after F2 was handled, and then those of the wait for the lock, if any.
    n=$(answered "$progress")
    answers_reach "$progress" $((n + 8)) 60 || true
    "$make" "$ini" wait
    kill -TERM "$ping_pid" 2>/dev/null
    wait "$ping_pid" 2>/dev/null || true
    local pings
    pings=$(cat "$work/settings-$name.ping")
    if [[ $pings =~ ^pings\ ([0-9]+),\ answered\ ([0-9]+),.*over\ 1\ s\ 0$ ]] &&
      [ "${BASH_REMATCH[1]}" = "${BASH_REMATCH[2]}" ] && [ "${BASH_REMATCH[2]}" -ge $((n + 8)) ]; then
      pass "$what, F2 pressed: every ping answered within 1 s ($pings)"
    else
      fail "$what, F2 pressed: $pings; $(tail -3 "$work/settings-$name.log")"
    fi
    "$make" "$ini" check
    kill "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null || true
  }
  # Each maker puts its lock in place ("place", just before F2), waits for what the game does
  # about it ("wait"), and tells whether that was right ("check").
  fifo_lock() {
    case $2 in
      place) mkfifo "$1.lock" ;;
      wait) ;;
      check)
        if [ -p "$1.lock" ] && [ "$(cat "$1")" = "$(printf '[General]\ncaptions=1')" ]; then
          pass "a FIFO as the lock: left alone, and the settings file with it"
        else
          fail "a FIFO as the lock: lock $(stat -c %F "$1.lock" 2>&1), settings $(tr '\n' ' ' <"$1")"
        fi ;;
    esac
  }
  # As the toolkit's lock files are: the process, the program and the machine, one a line. Twenty
  # seconds old, it is taken as stale ten seconds on; the setting is written then.
  foreign_lock() {
    case $2 in
      place) printf '4242\nzindys-quorble\nanother-machine.example\n' >"$1.lock"
          touch -d "@$(($(date +%s) - 20))" "$1.lock" ;;
      wait) for _ in $(seq 600); do grep -q '^captions=0$' "$1" && break; sleep 0.1; done ;;
      check)
        if grep -q '^captions=0$' "$1" && [ ! -e "$1.lock" ]; then
          pass "a stale lock of another machine: the setting was written once the lock could be taken"
        else
          fail "a stale lock of another machine: settings $(tr '\n' ' ' <"$1"), lock $(ls -l "$1.lock" 2>&1)"
        fi ;;
    esac
  }
  settings_attack fifo "a FIFO as the settings lock" fifo_lock
  settings_attack foreign "a lock of another machine" foreign_lock
  kill "$settings_xvfb" 2>/dev/null
else
  echo "  skipped: Xvfb or xdotool is not installed"
fi

echo "== a display of 8 bits a pixel"
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  Xvfb "$shallow_display" -screen 0 1024x768x8 -noreset -nolisten tcp >"$work/xvfb8.log" 2>&1 &
  shallow_xvfb=$!
  started+=("$shallow_xvfb")
  for _ in $(seq 100); do DISPLAY=$shallow_display xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
  start_game "$work/shallow.log" DISPLAY="$shallow_display"
  box=""
  for _ in $(seq 100); do
    box=$(DISPLAY=$shallow_display xdotool search --name "^Zindy's Quorble$" 2>/dev/null | head -1) && [ -n "$box" ] && break
    sleep 0.1
  done
  if [ -n "$box" ]; then DISPLAY=$shallow_display xdotool key --window "$box" Return 2>/dev/null || true; fi
  for _ in $(seq 50); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  set +e
  wait "$game_pid"
  code=$?
  set -e
  if [ -n "$box" ] && [ "$code" -eq 1 ] && grep -q "needs a display of at least 16 bits" "$work/shallow.log" &&
    ! grep -q "QPainter" "$work/shallow.log"; then
    pass "8 bits: a box and \"$(head -c 70 "$work/shallow.log")...\", exit 1"
  else
    fail "8 bits: box '$box', exit $code: $(head -5 "$work/shallow.log")"
  fi
  kill "$shallow_xvfb" 2>/dev/null
else
  echo "  skipped: Xvfb or xdotool is not installed"
fi

echo "== Wayland (weston, headless)"
if command -v weston >/dev/null &&
  ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1; then
  runtime="$work/xdg"
  mkdir -m 700 "$runtime"
  XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --socket=wayland-zq \
    --idle-time=0 >"$work/weston.log" 2>&1 &
  weston_pid=$!
  started+=("$weston_pid")
  for _ in $(seq 100); do [ -S "$runtime/wayland-zq" ] && break; sleep 0.1; done
  # The settings file a link to a device node (one of our own where we may make one): it must
  # neither be read nor replaced.
  settings="$work/.config/zindys-quorble/zindys-quorble.ini"
  device=/dev/null
  if mknod "$work/null-device" c 1 3 2>/dev/null; then device="$work/null-device"; fi
  ln -sf "$device" "$settings"
  # QT_QPA_PLATFORM and DISPLAY unset: the toolkit must choose Wayland by itself.
  start_game "$work/wayland.log" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-zq \
    WAYLAND_DEBUG=client
  # The protocol log shows the main window, then the setup dialog that the opening ends with:
  # waited for, at most a minute on a busy machine.
  for _ in $(seq 600); do
    grep -q 'set_title("Enter Player Name")' "$work/wayland.log" 2>/dev/null && break
    sleep 0.1
  done
  if grep -q 'xdg_toplevel@[0-9]*\.set_title("Zindy'"'"'s Quorble V2.0")' "$work/wayland.log" &&
    grep -q 'set_title("Enter Player Name")' "$work/wayland.log" &&
    grep -q 'wl_surface@[0-9]*\.attach(wl_buffer' "$work/wayland.log"; then
    pass "Wayland: the window and then the setup dialog were shown"
  else
    fail "Wayland: no window was shown: $(grep -v '^\[' "$work/wayland.log" | tail -5)"
  fi
  if [ -L "$settings" ] && [ -c "$device" ]; then
    pass "Wayland: a settings file linked to $device: the link and the device left alone"
  else
    fail "Wayland: the settings file's link to $device was replaced"
  fi
  check_runs_then_survives_losing "Wayland" "$work/wayland.log" 1 "$weston_pid"
else
  echo "  skipped: weston or Qt's Wayland plugin (qt6-wayland) is not installed"
fi

echo "== a sound server that goes away"
if command -v pulseaudio >/dev/null && command -v pactl >/dev/null; then
  pulse="$work/pulse"
  mkdir -m 700 "$pulse"
  HOME="$pulse" XDG_RUNTIME_DIR="$pulse" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no -L "module-null-sink sink_name=zq" \
    -L "module-native-protocol-unix socket=$pulse/native auth-anonymous=1" >"$pulse/log" 2>&1 &
  pulse_pid=$!
  started+=("$pulse_pid")
  export PULSE_SERVER="unix:$pulse/native"
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  # Games on the virtual clock for 5 s of real time; the server is killed after 1.5 s.
  SDL_AUDIODRIVER=pulseaudio "$one_game" 1 5 >"$work/pulse-game.log" 2>&1 &
  player=$!
  started+=("$player")
  reached=""
  for _ in $(seq 300); do
    pactl list short clients 2>/dev/null | grep -q one_game && { reached=1; break; }
    sleep 0.1
  done
  if [ -n "$reached" ]; then
    pass "the games play on the sound server"
  else
    fail "the games never reached the sound server"
  fi
  kill -9 "$pulse_pid"
  wait "$pulse_pid" 2>/dev/null || true
  set +e
  wait "$player"
  code=$?
  set -e
  unset PULSE_SERVER
  if [ "$code" -eq 0 ]; then
    pass "server killed: the games went on ($(grep -o '[0-9]* games' "$work/pulse-game.log"))"
  else
    fail "server killed: one_game exited $code: $(tail -5 "$work/pulse-game.log")"
  fi
else
  echo "  skipped: pulseaudio is not installed"
fi

echo "== a printer that goes away while its job is open"
if [ "$(id -u)" -eq 0 ] && command -v cupsd >/dev/null && command -v lpadmin >/dev/null &&
  [ -f /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd ]; then
  if ! lpstat -r 2>/dev/null | grep -q "is running"; then
    cupsd -f &
    started+=($!)
    for _ in $(seq 100); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.1; done
  fi
  previous_printer=$(lpstat -d 2>/dev/null | sed -n 's/^system default destination: //p')
  [ "$previous_printer" = "$queue" ] && previous_printer=""
  lpadmin -p "$queue" -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null
  lpadmin -d "$queue"
  set +e
  printed=$(SDL_AUDIODRIVER=dummy timeout -s KILL 60 "$printer_goes_away" "lpadmin -x $queue" 2>&1)
  code=$?
  set -e
  echo "$printed" | sed "s/^/    /" | grep -v "^    QStandardPaths"
  if [ "$code" -eq 0 ] && grep -q "Turn on your printer" <<<"$printed" &&
    grep -q "taking the printer away: .* -> 0" <<<"$printed" &&
    grep -q "The order could not be printed: the printer is no longer there" <<<"$printed" &&
    ! grep -q "Printer initialization failed" <<<"$printed"; then
    pass "the queue was removed during the job; it was told of, ended and released"
  else
    fail "printer removed during the job: exit $code: $printed"
  fi
else
  echo "  skipped: needs root, cups and printer-driver-cups-pdf"
fi

echo "== one whole game under valgrind"
if command -v valgrind >/dev/null; then
  # ALSA without a card: the sound player's fallback to silence runs under valgrind too.
  start_ms=$(($(date +%s%N) / 1000000))
  set +e
  SDL_AUDIODRIVER=alsa AUDIODEV=hw:37,0 QT_QPA_PLATFORM=offscreen \
    valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite \
    --suppressions=tests/robustness/valgrind.supp --num-callers=30 \
    "$one_game" 1 >"$work/valgrind.log" 2>&1
  code=$?
  set -e
  took_ms=$(($(date +%s%N) / 1000000 - start_ms))
  took="$((took_ms / 1000)).$((took_ms % 1000 / 100))"
  if [ "$code" -eq 0 ]; then
    pass "valgrind: no error, no leak ($(grep -o 'one_game: .*' "$work/valgrind.log"), ${took}s)"
  else
    fail "valgrind reported (exit $code):"
    grep -E '^==[0-9]+==' "$work/valgrind.log" | tail -60
  fi
else
  echo "  skipped: valgrind is not installed"
fi

if [ "$failures" -ne 0 ]; then
  echo "robustness: $failures check(s) failed"
  exit 1
fi
echo "robustness: all checks passed"
