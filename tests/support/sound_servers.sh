# Sourced by the sound-server benchmark and end-to-end test: starts a private, headless sound
# server (PulseAudio, or PipeWire with its session manager and PulseAudio interface) with one null
# sink "zq" whose monitor can be recorded, and stops exactly the processes it started.
#   sound_server_start pulseaudio|pipewire DIR   exports PULSE_SERVER and sets SERVER_PIDS
#   sound_server_stop                            stops them (safe to call twice)
#   sound_server_kill                            SIGKILLs them (a server that dies)
#   sound_server_pause, sound_server_resume      SIGSTOP and SIGCONT (a server that stalls)
# The log of each server process is DIR/<name>.log.

SERVER_PIDS=()
SERVER_DBUS=""

sound_server_wait() {
  for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}

# Debug logging shows the server's underrun reports; pass "debug" as the third argument.
# "norewinds" as the fourth keeps PulseAudio's null sink from rewinding (see below).
sound_server_start() {
  local kind=$1 dir=$2 level=${3:-info} sink_options=""
  # PulseAudio starts a new or uncorked stream at once by rewinding the sink over what it had
  # mixed ahead. A device then plays the stream whole, but the monitor has already handed the
  # mix it replaced to its recorders, so a recording loses as much of the stream's start as the
  # sink had mixed ahead: about half the recorder's own latency, for any client (paplay alike).
  # Without rewinds the stream starts after what was mixed ahead, and the monitor shows it as
  # it was mixed.
  [ "${4:-}" = norewinds ] && sink_options=" norewinds=1"
  mkdir -p -m 700 "$dir"
  export XDG_RUNTIME_DIR=$dir
  case $kind in
    pulseaudio)
      # As a desktop has it: the null sink is suspended after 5 s without a stream playing.
      cat >"$dir/default.pa" <<EOF
load-module module-native-protocol-unix socket=$dir/native auth-anonymous=1
load-module module-null-sink sink_name=zq$sink_options
load-module module-suspend-on-idle
set-default-sink zq
EOF
      HOME=$dir pulseaudio -n -F "$dir/default.pa" --daemonize=no --exit-idle-time=-1 \
        --use-pid-file=no --log-target=stderr --log-level="$level" 2>"$dir/pulseaudio.log" &
      SERVER_PIDS+=($!)
      export PULSE_SERVER=unix:$dir/native
      ;;
    pipewire)
      local address
      # A server killed before leaves its bus behind.
      [ -n "$SERVER_DBUS" ] && kill "$SERVER_DBUS" 2>/dev/null
      address=$(dbus-daemon --session --fork --print-address=1 --print-pid=3 3>"$dir/dbus.pid")
      SERVER_DBUS=$(cat "$dir/dbus.pid")
      export DBUS_SESSION_BUS_ADDRESS=$address
      local debug=""
      [ "$level" = debug ] && debug="3,mod.protocol-pulse:4"
      HOME=$dir pipewire >"$dir/pipewire.log" 2>&1 &
      SERVER_PIDS+=($!)
      # The session manager gives up at once when the server's socket is not there yet.
      for _ in $(seq 100); do [ -S "$dir/pipewire-0" ] && break; sleep 0.05; done
      HOME=$dir wireplumber >"$dir/wireplumber.log" 2>&1 &
      SERVER_PIDS+=($!)
      HOME=$dir PIPEWIRE_DEBUG=$debug pipewire-pulse >"$dir/pipewire-pulse.log" 2>&1 &
      SERVER_PIDS+=($!)
      export PULSE_SERVER=unix:$dir/pulse/native
      ;;
    *) echo "sound_server_start: unknown server $kind" >&2; return 1 ;;
  esac
  sound_server_wait || { echo "sound_server_start: $kind did not answer" >&2; return 1; }
  if [ "$kind" = pipewire ]; then
    # The PulseAudio interface answers before the session manager is ready to add a sink or
    # to take a default.
    local tries
    for tries in $(seq 200); do
      pactl list short sinks 2>/dev/null | grep -q "\bzq\b" ||
        pactl load-module module-null-sink sink_name=zq >/dev/null 2>&1 || true
      pactl set-default-sink zq >/dev/null 2>&1 && break
      sleep 0.05
    done
    [ "$tries" -lt 200 ] || { echo "sound_server_start: no null sink on $kind" >&2; return 1; }
  fi
}

sound_server_signal() {
  local pid
  for pid in "${SERVER_PIDS[@]}"; do kill "-$1" "$pid" 2>/dev/null || true; done
  for pid in "${SERVER_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  SERVER_PIDS=()
}

sound_server_kill() { sound_server_signal KILL; }

sound_server_pause() { local pid; for pid in "${SERVER_PIDS[@]}"; do kill -STOP "$pid" || true; done; }
sound_server_resume() { local pid; for pid in "${SERVER_PIDS[@]}"; do kill -CONT "$pid" 2>/dev/null || true; done; }

sound_server_stop() {
  sound_server_resume
  sound_server_signal TERM
  if [ -n "$SERVER_DBUS" ]; then
    kill "$SERVER_DBUS" 2>/dev/null || true
    SERVER_DBUS=""
  fi
}

# CPU seconds used so far by the server processes.
sound_server_cpu() {
  local pid total=0 hz
  hz=$(getconf CLK_TCK)
  for pid in "${SERVER_PIDS[@]}"; do
    total=$((total + $(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null || echo 0)))
  done
  awk -v t="$total" -v hz="$hz" 'BEGIN { printf "%.3f", t / hz }'
}
