#!/usr/bin/env bash
# The volume keys on the real program, heard at the sound device (SDL's disk driver): after each
# of - and + a grown-up hears Zindy's thinking hum at the new level, sample for sample the clip
# scaled to it; with the sound off a key changes the level and plays nothing.
# Usage: tests/e2e/volume.sh <build dir>
# Needs Xvfb, xdotool and python3.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 <build dir>}" && pwd)
program=$build/zindys-quorble
[ -x "$program" ] || { echo "volume: build $program first" >&2; exit 1; }
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "volume: $tool is missing" >&2; exit 1; }
done

e2e=volume first_display=170
# shellcheck source=tests/e2e/virtual_display.bash
source "$here/virtual_display.bash"
audio=$work/audio.raw
disk_audio "$audio"
mkdir -m 700 "$work/runtime"
(cd "$work" && XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" ZQ_TICK_RATE=4 \
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio_pipe" QT_QPA_PLATFORM=xcb \
  exec "$program" --scale 1 >"$work/game.log" 2>&1) &
game=$!
main=$(window "Zindy's Quorble V2.0" 30)
[ -n "$main" ] || fail "the main window did not appear"
dialog=$(window "Enter Player Name" 30)
[ -n "$dialog" ] || fail "the setup dialog did not appear"
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool key Return
gone "Enter Player Name" 10 || fail "the setup dialog did not close on Enter"

# Whether the hum, scaled to $1 percent as the player scales it, is heard after byte $2 of the
# device's output within $3 seconds; prints where it ends.
heard() {
  python3 - "$here/../../data/sounds/hmm.wav" "$audio" "$1" "$2" "$3" <<'PY'
import array, sys, time, wave
clip, device, percent, after, seconds = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
with wave.open(clip) as w:
    samples = array.array("h", w.readframes(w.getnframes()))
def scaled(s):  # rounded half away from zero, as the player rounds
    v = s * percent / 100
    return int(v + 0.5) if v >= 0 else -int(-v + 0.5)
# A stretch from the middle of the hum, where every sample is well above the fades.
middle = len(samples) // 2
probe = array.array("h", (scaled(s) for s in samples[middle:middle + 2048])).tobytes()
deadline = time.monotonic() + seconds
while True:
    with open(device, "rb") as f:
        f.seek(after)
        data = f.read()
    at = data.find(probe)
    if at >= 0 and (after + at) % 2 == 0:
        print(after + at + len(probe))
        sys.exit(0)
    if time.monotonic() > deadline:
        sys.exit(1)
    time.sleep(0.1)
PY
}

xdotool windowfocus --sync "$main" 2>/dev/null || true
start=$(stat -c %s "$audio")
echo "== - : 75%"
xdotool key minus
end=$(heard 75 "$start" 60) || fail "after -, the hum at 75% was not heard"
echo "== - again: 50%"
xdotool key minus
end=$(heard 50 "$end" 30) || fail "after - again, the hum at 50% was not heard"
echo "== +: 75% again"
xdotool key plus
end=$(heard 75 "$end" 30) || fail "after +, the hum at 75% was not heard"
echo "== with the sound off, -: nothing heard"
xdotool key m
xdotool key minus
if heard 50 "$end" 5 >/dev/null; then fail "with the sound off, the hum was heard"; fi
echo "volume: every level heard as it was set, none with the sound off"
