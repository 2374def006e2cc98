#!/usr/bin/env bash
# The real program on a virtual X server, played as a child would: Zindy's greeting, the setup
# dialog, a typed name, the dealt table with that name on it, a right click that makes Zindy read
# a card aloud, and the stop button with its quit question. The sound goes to SDL's disk driver,
# so what Zindy says can be checked for being more than silence.
# Usage: tests/e2e/opening.sh <build dir> [folder to keep the screenshots in]
# Needs Xvfb, xdotool and ImageMagick (import, convert).
set -euo pipefail
build=$(cd "${1:?usage: $0 <build dir> [screenshot folder]}" && pwd)
keep=${2:-}
program=$build/zindys-quorble
[ -x "$program" ] || { echo "opening: build $program first" >&2; exit 1; }
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "opening: $tool is missing" >&2; exit 1; }
done

e2e=opening first_display=90
# shellcheck source=tests/e2e/virtual_display.bash
source "$(dirname "$0")/virtual_display.bash"
audio=$work/audio.raw
disk_audio "$audio"

now_ms() { date +%s%3N; }
shot() { import -window root "png:$work/$1.png"; }
audio_bytes() { stat -c %s "$audio" 2>/dev/null || echo 0; }
# Non-zero bytes written to the sound device from byte offset $1 on: 0 is silence.
sound_after() { tail -c +$(($1 + 1)) "$audio" | tr -d '\0' | wc -c; }
# Pixels of colour $2 in the rectangle $1 (WxH+X+Y) of screenshot $3, one "x" per line.
pixels() { convert "$work/$3.png" -crop "$1" +repage txt:- | { grep -i " $2" || true; } | cut -d, -f1; }
# The colour at window pixel ($1, $2) of screenshot $3.
colour() { convert "$work/$3.png" -crop "1x1+$((wx + $1))+$((wy + $2))" +repage txt:- | tail -n 1 | awk '{print $3}'; }

# Started from an empty folder: the clips are found beside the program, as when installed.
(cd "$work" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio_pipe" QT_QPA_PLATFORM=xcb \
  exec "$program" --scale 1 >"$work/game.log" 2>&1) &
game=$!

echo "== the greeting"
main=$(window "Zindy's Quorble V2.0" 20)
[ -n "$main" ] || fail "the main window did not appear"
shown=$(now_ms)
eval "$(xdotool getwindowgeometry --shell "$main")"
wx=$X wy=$Y
sleep 1
shot greeting

echo "== the setup dialog"
dialog=$(window "Enter Player Name" 20)
[ -n "$dialog" ] || fail "the setup dialog did not appear"
waited=$(($(now_ms) - shown))
# 2010 ms of greeting and a 250 ms pause come first.
[ "$waited" -ge 2200 ] || fail "the setup dialog came after $waited ms, before the greeting was over"
[ "$(sound_after 0)" -gt 0 ] || fail "the greeting was silent"
shot dialog
xdotool mousemove --window "$dialog" 20 20
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
sleep 0.3
xdotool type --delay 60 "tom"
sleep 0.2
xdotool key Return
gone "Enter Player Name" 10 || fail "the setup dialog did not close on Enter"

echo "== the dealt table"
# Books dealt into a hand are laid down, with Zindy's words, before the table is quiet. The deal
# is heard first; the device is closed a second after the last sound, so a quiet second may add
# nothing to the file at all.
quiet="" heard=""
for _ in $(seq 30); do
  from=$(audio_bytes)
  sleep 1
  if [ "$(sound_after "$from")" -gt 0 ]; then
    heard=yes
  elif [ -n "$heard" ] || [ "$(audio_bytes)" -eq "$from" ]; then
    quiet=yes
    break
  fi
done
[ -n "$quiet" ] || fail "Zindy did not fall silent after the deal"
shot table
# The typed name, capitalised, in navy at (107, 295): "Tom" is narrower than "Player".
name=$(pixels "120x30+$((wx + 100))+$((wy + 290))" "#000080" table | sort -n | sed -n '1p;$p' | tr '\n' ' ')
read -r first last <<<"$name"
[ -n "${first:-}" ] || fail "no player's name on the table"
first=$((first + 100)) last=$((last + 100))
if [ "$first" -lt 105 ] || [ "$first" -gt 112 ]; then fail "the name starts at x = $first, not 107"; fi
[ "$last" -le 160 ] || fail "the name ends at x = $last: not the typed one"
zindy=$(pixels "90x30+$((wx + 455))+$((wy + 290))" "#000080" table | wc -l)
[ "$zindy" -gt 0 ] || fail "no \"Zindy\" on the table"
# Zindy greeted on the table's background, not on an empty window.
for at in "10 10" "30 200" "625 200"; do
  # shellcheck disable=SC2086
  [ "$(colour $at greeting)" = "$(colour $at table)" ] || fail "the greeting did not show the table at ($at)"
done

echo "== a right click on a card"
from=$(audio_bytes)
# Slot 4 of the player's row is the first to be dealt, so it holds a card.
# A deal without a book is silent, so the cards may still be flying: a click then is thrown away.
for _ in 1 2 3 4 5; do
  xdotool mousemove --window "$main" 315 413 click 3
  sleep 0.5
  shot reading
  sleep 2.5
  said=$(sound_after "$from")
  [ "$said" -gt 0 ] && break
done
[ "$said" -gt 0 ] || fail "Zindy read the card in silence"

echo "== the stop button"
xdotool mousemove --window "$main" 600 420 click 1
quit=$(window "Quit" 10)
[ -n "$quit" ] || fail "the stop button asked nothing"
shot quit
xdotool windowfocus --sync "$quit" 2>/dev/null || true
xdotool key Return
answer_until_end "Order Zindy's Quorble"
[ -n "$status" ] || fail "the program did not end after the closing messages ($answered answered)"
[ "$answered" -eq 3 ] || fail "$answered closing messages came, not 3"
game=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"

if [ -n "$keep" ]; then
  mkdir -p "$keep"
  for s in greeting dialog table reading quit; do
    convert "$work/$s.png" -crop "632x453+$wx+$wy" +repage "$keep/$s.png"
  done
  echo "screenshots in $keep"
fi
echo "opening: passed (the dialog after $waited ms, $said bytes of Zindy reading a card)"
