#!/usr/bin/env bash
# Zindy's voice through real sound servers, PulseAudio and PipeWire side by side, each started here
# headless with a null sink "zq" whose monitor is recorded, and stopped afterwards:
#   idle       the real program with the table on screen for 30 s: its stream's state at the
#              server, and the CPU of the program and the server's processes together;
#   latency    100 clips (bench/clip_probe): PlaySound to the first sample at the monitor, the
#              first clip after start-up and clips after 5.5 s of silence among them;
#   load       the same under stress-ng with twice as many CPU workers as cores: the server's
#              underrun reports, how well each recorded clip matches its file, and whether it has
#              a gap (a piece missing, or shifted against the rest), in each of two recordings
#              made at once (a gap in both was most likely in what the sink played);
#   greeting   11 launches of the real program: its window's map to the greeting's first sample
#              at the monitor, and whether the greeting's start is there whole (PulseAudio's
#              sink without rewinds, whose monitor shows a stream's start as it was mixed);
# then peak memory after 100, 1,000 and 10,000 headless games (no test logs kept).
# Usage: bench/sound-servers.sh [build dir] [clips] [pulseaudio|pipewire] [latency ms]
#   (bench/run.sh's build; the latency is what the player asks of the server, for comparing
#   choices; ZQ_BENCH_PARTS="idle quiet load greeting memory" runs only the parts named)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build/bench}" && pwd)
clips=${2:-100}
source tests/support/sound_servers.sh
probe=$build/bench/clip_probe
[ -x "$probe" ] || { echo "sound-servers: $probe is missing (libpulse-dev)" >&2; exit 1; }

work=$(mktemp -d /tmp/zq-bench-sound.XXXXXX)
xvfb="" game="" stress=""
cleanup() {
  set +e
  for pid in $stress $game; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  sound_server_stop
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

n=75
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
export DISPLAY=:$n
Xvfb "$DISPLAY" -screen 0 1024x768x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done

declare -A result
kinds=(pulseaudio)
command -v pipewire-pulse >/dev/null && command -v wireplumber >/dev/null && kinds+=(pipewire)
[ -n "${3:-}" ] && kinds=("$3")
latency=${4:-}
parts=${ZQ_BENCH_PARTS:-idle quiet load greeting memory}
part() { [[ " $parts " == *" $1 "* ]]; }
export XDG_CONFIG_HOME=$work/config

game_stream() {
  pactl list sink-inputs 2>/dev/null | awk '
    /^Sink Input/ { corked = "" }
    /Corked:/ { corked = $2 }
    /application.name = "Zindy.s Quorble"/ { found = 1; state = corked == "yes" ? "corked" : "running" }
    END { print found ? state : "gone" }'
}
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
underruns() {
  if [ "$1" = pulseaudio ]; then
    grep -c "underrun of" "$2/pulseaudio.log" || true
  else
    grep -c "underrun read" "$2/pipewire-pulse.log" || true
  fi
}
field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$2"; }
# The probe, with the monitor also recorded by parec: each clip is matched in both recordings. On
# PipeWire parec asks for 100 ms fragments, so that it does not set the server's cycle. The
# probe records in 10 ms fragments when quiet, for fine timing, and in 40 ms ones under load
# (ZQ_PROBE_FRAGMENT_MS sets both): PipeWire runs its whole graph at the smallest period asked
# of it, and a recorder's 10 ms would be the period under test. pw-record was tried as the
# second recorder and lost parts of almost every clip of its own under load.
probe_run() {
  local recorder
  if [ "$1" = pulseaudio ]; then
    parec -d zq.monitor --rate=22050 --channels=2 --format=s16le --file-format=wav "$2" &
  else
    parec -d zq.monitor --latency-msec=100 --rate=22050 --channels=2 --format=s16le \
      --file-format=wav "$2" &
  fi
  recorder=$!
  for _ in $(seq 100); do [ "$(stat -c %s "$2" 2>/dev/null || echo 0)" -gt 4096 ] && break; sleep 0.1; done
  (cd "$work" && unset SDL_AUDIODRIVER && ZQ_PROBE_RECORDING=$2 "$probe" "$clips" "$3" $latency | tail -n 1)
  kill -INT "$recorder"; wait "$recorder" 2>/dev/null || true
}

for kind in "${kinds[@]}"; do
  if part idle; then
  echo "== $kind: idle with the table on screen for 30 s"
  dir=$work/$kind-idle
  sound_server_start "$kind" "$dir"
  (unset SDL_AUDIODRIVER && exec "$build/zindys-quorble" >"$work/game.log" 2>&1) &
  game=$!
  xdotool search --sync --onlyvisible --name "Enter Player Name" >/dev/null 2>&1
  xdotool key Return
  sleep 6  # the deal, and books spoken from it
  hz=$(getconf CLK_TCK)
  g0=$(ticks "$game") s0=$(sound_server_cpu)
  sleep 30
  g1=$(ticks "$game") s1=$(sound_server_cpu)
  result[$kind.stream]=$(game_stream)
  result[$kind.cpu]=$(awk -v a="$g0" -v b="$g1" -v s="$s0" -v t="$s1" -v hz="$hz" \
    'BEGIN { printf "%.2f", 100 * ((b - a) / hz + (t - s)) / 30 }')
  result[$kind.gamecpu]=$(awk -v a="$g0" -v b="$g1" -v hz="$hz" 'BEGIN { printf "%.2f", 100 * (b - a) / hz / 30 }')
  echo "  stream ${result[$kind.stream]}, game + server ${result[$kind.cpu]} % of a core"
  kill "$game"; wait "$game" 2>/dev/null || true; game=""
  sound_server_stop
  fi

  if part quiet; then
  echo "== $kind: $clips clips, PlaySound to the first sample at the monitor"
  sound_server_start "$kind" "$work/$kind-quiet"
  out=$(probe_run "$kind" "$work/$kind-quiet.wav" "${ZQ_PROBE_FRAGMENT_MS:-10}")
  sound_server_stop
  echo "  $out"
  result[$kind.quiet]=$out
  fi

  if part load; then
  echo "== $kind: $clips clips under stress-ng --cpu $((2 * $(nproc))) (load average before: $(cut -d' ' -f1-3 /proc/loadavg))"
  dir=$work/$kind-load
  sound_server_start "$kind" "$dir" debug
  stress-ng --cpu $((2 * $(nproc))) --timeout 600 >/dev/null 2>&1 &
  stress=$!
  sleep 2
  out=$(probe_run "$kind" "$work/$kind-load.wav" "${ZQ_PROBE_FRAGMENT_MS:-40}")
  kill "$stress"; wait "$stress" 2>/dev/null || true; stress=""
  result[$kind.underruns]=$(underruns "$kind" "$dir")
  sound_server_stop
  echo "  $out; underruns ${result[$kind.underruns]}"
  result[$kind.load]=$out
  fi

  if part greeting; then
  echo "== $kind: 11 launches, the window's map to the greeting at the monitor (load average $(cut -d' ' -f1-3 /proc/loadavg))"
  sound_server_start "$kind" "$work/$kind-greeting" info norewinds
  out=$(cd "$work" && unset SDL_AUDIODRIVER && "$probe" --greeting 11 "$build/zindys-quorble" | tail -n 1)
  sound_server_stop
  echo "  $out"
  result[$kind.greeting]=$out
  fi
done

echo "== side by side (goals: idle <= 0.3 %; median <= 30 ms, worst <= 60 ms; no underrun, no clip with a gap in both recordings; the greeting within 60 ms of the map, 30 ms median, whole)"
printf "  %-44s" ""; for kind in "${kinds[@]}"; do printf "%14s" "$kind"; done; echo
row() {
  printf "  %-44s" "$1"
  for kind in "${kinds[@]}"; do printf "%14s" "$("$2" "$kind")"; done
  echo
}
r_stream() { echo "${result[$1.stream]:-}"; }
r_cpu() { echo "${result[$1.cpu]:-} %"; }
r_gamecpu() { echo "${result[$1.gamecpu]:-} %"; }
r_median() { echo "$(field median_ms "${result[$1.quiet]:-}") ms"; }
r_worst() { echo "$(field worst_ms "${result[$1.quiet]:-}") ms"; }
r_first() { echo "$(field first_ms "${result[$1.quiet]:-}") ms"; }
r_silence() { echo "$(field after_silence_worst_ms "${result[$1.quiet]:-}") ms"; }
ext() { sed -n 's/.*external_recording: //p' <<<"$1"; }
r_qcorr() { echo "$(field min_correlation "$(ext "${result[$1.quiet]:-}")")"; }
r_lmedian() { echo "$(field median_ms "${result[$1.load]:-}") ms"; }
r_lworst() { echo "$(field worst_ms "${result[$1.load]:-}") ms"; }
r_underruns() { echo "${result[$1.underruns]:-}"; }
r_lcorr() { echo "$(field min_correlation "$(ext "${result[$1.load]:-}")")"; }
r_lpoor() { echo "$(field below_0.98 "$(ext "${result[$1.load]:-}")")"; }
r_lprobe() { local r=${result[$1.load]:-}; echo "$(field below_0.98 "${r%%external_recording*}")"; }
gaps() { local r=${result[$1]:-}; echo "$(field gaps "${r%%external_recording*}") / $(field gaps "$(ext "$r")")"; }
r_qgaps() { gaps "$1.quiet"; }
r_lgaps() { gaps "$1.load"; }
r_lgboth() { echo "$(field gaps_in_both "$(ext "${result[$1.load]:-}")")"; }
r_lboth() { echo "$(field below_0.98_in_both "$(ext "${result[$1.load]:-}")")"; }
r_gmedian() { echo "$(field median_ms "${result[$1.greeting]:-}") ms"; }
r_gworst() { echo "$(field worst_ms "${result[$1.greeting]:-}") ms"; }
r_gmissing() { echo "$(field missing_start_worst_ms "${result[$1.greeting]:-}") ms"; }
row "idle: the game's stream" r_stream
row "idle: CPU of game + server" r_cpu
row "idle: CPU of the game alone" r_gamecpu
row "latency: median" r_median
row "latency: worst" r_worst
row "latency: first clip after start-up" r_first
row "latency: worst after 5.5 s of silence" r_silence
row "quiet: lowest correlation with the file" r_qcorr
row "quiet: clips with a gap (probe / parec)" r_qgaps
row "load: latency median" r_lmedian
row "load: latency worst" r_lworst
row "load: underruns reported by the server" r_underruns
row "load: lowest correlation with the file" r_lcorr
row "load: clips below 0.98" r_lpoor
row "load: clips below 0.98 (the probe's recorder)" r_lprobe
row "load: clips damaged in both recordings" r_lboth
row "load: clips with a gap (probe / parec)" r_lgaps
row "load: clips with a gap in both recordings" r_lgboth
row "greeting: map to first sample, median" r_gmedian
row "greeting: map to first sample, worst" r_gworst
row "greeting: start missing, worst" r_gmissing

part memory || exit 0
echo "== peak memory over headless games (goal: within 1 MB)"
for games in 100 1000 10000; do
  "$build/bench/headless_games" "$games" 2>/dev/null | sed -n "s/.*peak resident memory \([0-9.]*\) MB.*/  $games games: \1 MB/p"
done
