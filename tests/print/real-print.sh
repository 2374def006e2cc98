#!/usr/bin/env bash
# Prints a complete order form for real: cupsd with a cups-pdf queue as the default printer, the
# game's PrintOrderForm, the PDF read back with pdftotext. Then, with no default printer, the
# program must report "Printer initialization failed." and print nothing; a print server that
# takes connections and never answers (stopped, or a socket nobody reads) must be reported as such
# within seconds. Ended from outside while the "Turn on your printer" box is up, it must leave no
# spool file behind. A job that the printer refuses, that meets a print server stopped while it
# is sent, a paused printer (whose job must not be left waiting), or a full TMPDIR: each ends
# with its message (or, for TMPDIR, which printing does not use, with the printout), the window
# answering a window manager's pings within a second all the while: the job starts only once the
# window has answered a ping, and the program ends only after one more, however fast the job is.
# Usage: tests/print/real-print.sh [build dir]   (as root; needs cups, printer-driver-cups-pdf,
# poppler-utils). Leaves the system as it found it.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/test}
program="$build/tests/print/real_print_order"
pinger="$build/tests/robustness/wm_ping"
# A comma in the queue's name, as CUPS allows ("Office,2"): the profile entry, whose fields are
# separated by commas, must not lose it.
queue=ZQ_Order,2
entry_name=${queue//,/%2C}
conf=/etc/cups/cups-pdf.conf

if [ "$(id -u)" -ne 0 ]; then
  echo "real-print: skipped (needs root to run cupsd and add a queue)"
  exit 0
fi
for tool in cupsd lpadmin lpstat pdftotext; do
  command -v "$tool" >/dev/null || { echo "real-print: $tool is missing" >&2; exit 1; }
done
[ -f /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd ] || { echo "real-print: cups-pdf is missing" >&2; exit 1; }
for tool in "$program" "$pinger"; do
  [ -x "$tool" ] || { echo "real-print: build $tool first" >&2; exit 1; }
done

out=$(mktemp -d /tmp/zq-print.XXXXXX)
chmod 1777 "$out"
conf_saved="$out/cups-pdf.conf.saved"
started_cupsd=""
previous_default=""

stopped=""
silent=""
xvfb=""
ping_xvfb=""
full=""
cleanup() {
  set +e
  [ -n "$xvfb" ] && kill "$xvfb"
  [ -n "$ping_xvfb" ] && kill "$ping_xvfb"
  [ -n "$full" ] && umount "$full"
  lpadmin -p "$queue" -E 2>/dev/null
  [ -n "$stopped" ] && kill -CONT "$stopped"
  [ -n "$silent" ] && kill "$silent"
  lpadmin -x "$queue" 2>/dev/null
  [ -n "$previous_default" ] && lpadmin -d "$previous_default" 2>/dev/null
  [ -f "$conf_saved" ] && cp -p "$conf_saved" "$conf"
  if [ -n "$started_cupsd" ]; then
    kill "$started_cupsd" 2>/dev/null
    wait "$started_cupsd" 2>/dev/null
  fi
  rm -rf "$out"
}
trap cleanup EXIT

scheduler_up() { lpstat -r 2>/dev/null | grep -q "is running"; }
if ! scheduler_up; then
  cupsd -f &
  started_cupsd=$!
  for _ in $(seq 100); do scheduler_up && break; sleep 0.1; done
  scheduler_up || { echo "real-print: cupsd did not start" >&2; exit 1; }
fi
previous_default=$(lpstat -d 2>/dev/null | sed -n 's/^system default destination: //p')
[ "$previous_default" = "$queue" ] && previous_default=""

# A PDF queue as the default printer, writing into our own folder.
cp -p "$conf" "$conf_saved"
sed -i -e '/^[#[:space:]]*Out[[:space:]]/d' "$conf"
echo "Out $out" >>"$conf"
lpadmin -x "$queue" 2>/dev/null || true
lpadmin -p "$queue" -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd \
  -o pdftops-renderer-default=pdftocairo
lpadmin -d "$queue"

echo "== printing an order form on $queue"
"$program" | tee "$out/run1.txt"
grep -q "^profile device: $entry_name,cups,cups:/$entry_name\$" "$out/run1.txt"
grep -q "message box \[printing\]: Turn on your printer and press ENTER" "$out/run1.txt"
if grep -q "initialization failed" "$out/run1.txt"; then
  echo "real-print: the printer did not start" >&2
  exit 1
fi

# The printout is there once its last line can be read from it: cups-pdf writes the file while
# the job is still on its way.
pdf=""
for _ in $(seq 600); do
  pdf=$(find "$out" -name '*.pdf' -size +0 | head -n 1)
  if [ -n "$pdf" ] && pdftotext -layout "$pdf" "$out/order.txt" 2>/dev/null &&
    grep -qF "(Linux build)" "$out/order.txt"; then
    break
  fi
  pdf=""
  sleep 0.1
done
[ -n "$pdf" ] || { echo "real-print: no PDF arrived" >&2; lpstat -t >&2 || true; exit 1; }
echo "== the printout ($(basename "$pdf"), $(pdfinfo "$pdf" 2>/dev/null | sed -n 's/^Pages: *//p') page)"
cat "$out/order.txt"
cp "$pdf" "$build/real-print-order.pdf"

expect() {
  if ! grep -qF -- "$1" "$out/order.txt"; then
    echo "real-print: the printout lacks \"$1\"" >&2
    exit 1
  fi
}
expect "Order form for Brindlecote Software, Inc."
expect "Name:"
expect "Ann Lee"
expect "12 Elm Street"
expect "Springfield"
expect "19001"
expect "Order Zindy's Plimsett:"
expect "\$13.95"
expect "Order Zindy's Quorble:"
expect "\$9.95"
expect "Subtotal:"
expect "\$23.90"
expect "Discounted subtotal:"
expect "\$19.12"
expect "PA resident include 6% sales tax:"
expect "1.15"
expect "North America shipping:"
expect "\$4.00"
expect "Total:"
expect "\$24.27"
expect "Please send me Windows 3.1 software"
expect "Please return with a check in U.S. funds drawn on a US bank to:"
expect "Brindlecote Software, Inc."
expect "P.O. Box 2417"
expect "Fernhill, PA 19099"
expect "USA"
expect "Zindy's Quorble <WIN3.1> V2.0 (Linux build)"
# The rows come in their order down the page.
order=$(grep -nF -e "Order form for" -e "Name:" -e "Subtotal:" -e "Total:" -e "P.O. Box" -e "(Linux build)" \
  "$out/order.txt" | cut -d: -f1 | tr '\n' ' ')
sorted=$(echo "$order" | tr ' ' '\n' | grep . | sort -n | tr '\n' ' ')
[ "$order" = "$sorted" ] || { echo "real-print: rows out of order: $order" >&2; exit 1; }

echo "== ended while the \"Turn on your printer\" box is up"
# Its spool file is the print system's temporary file, made in TMPDIR: none may be left behind.
spool="$out/spool"
mkdir -m 700 "$spool" "$out/runtime"
ended_while_holding() {  # what, command that ends it
  local what=$1 end=$2 pid
  TMPDIR="$spool" XDG_RUNTIME_DIR="$out/runtime" "$program" hold >"$out/hold.txt" 2>&1 &
  pid=$!
  for _ in $(seq 600); do grep -q "message box \[printing\]" "$out/hold.txt" && break; sleep 0.05; done
  grep -q "message box \[printing\]" "$out/hold.txt" || { echo "real-print: $what: no printing box" >&2; cat "$out/hold.txt" >&2; exit 1; }
  # The page is drawn in memory: nothing goes into TMPDIR at all.
  [ -z "$(ls -A "$spool")" ] || { echo "real-print: $what: wrote into TMPDIR: $(ls -A "$spool")" >&2; exit 1; }
  eval "$end"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -KILL "$pid" 2>/dev/null && { echo "real-print: $what: the program did not end" >&2; exit 1; }
  wait "$pid" 2>/dev/null || true
  [ -z "$(ls -A "$spool")" ] || { echo "real-print: $what: left behind: $(ls -A "$spool")" >&2; exit 1; }
  echo "  ok: $what: the program ended and left nothing behind"
}
ended_while_holding "SIGTERM" 'kill -TERM "$pid"'
if command -v Xvfb >/dev/null; then
  n=60
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 640x480x24 -noreset -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 400); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
  DISPLAY=":$n" QT_QPA_PLATFORM=xcb ended_while_holding "the X server gone" 'kill "$xvfb"; wait "$xvfb" 2>/dev/null; xvfb=""'
fi

cupsd_pid=${started_cupsd:-$(pidof cupsd | cut -d' ' -f1)}
if command -v Xvfb >/dev/null; then
  echo "== failures once the page is drawn, the window pinged all the while"
  n=70
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  ping_display=:$n
  Xvfb "$ping_display" -screen 0 1024x768x24 -noreset -nolisten tcp >/dev/null 2>&1 &
  ping_xvfb=$!
  for _ in $(seq 400); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
  # Runs the order program with its window on our X server, pinged as a window manager does;
  # what it said is in $out/NAME.txt.
  print_pinged() {  # name, VAR=value..., then -- and the program's arguments
    local name=$1 pid id ping sent answered slowest late
    shift
    local vars=()
    while [ "$1" != "--" ]; do vars+=("$1"); shift; done
    shift
    env "${vars[@]}" DISPLAY="$ping_display" QT_QPA_PLATFORM=xcb timeout -s KILL 90 "$program" \
      pinged "$@" >"$out/$name.txt" 2>&1 &
    pid=$!
    id=""
    for _ in $(seq 200); do
      id=$(sed -n 's/^window: //p' "$out/$name.txt")
      [ -n "$id" ] && break
      sleep 0.05
    done
    [ -n "$id" ] || { echo "real-print: $name: no window" >&2; cat "$out/$name.txt" >&2; exit 1; }
    DISPLAY="$ping_display" "$pinger" "$id" 120 250 >"$out/$name.ping" &
    ping=$!
    local status=0
    wait "$pid" || status=$?
    wait "$ping" || true
    [ "$status" -eq 0 ] || { echo "real-print: $name: the program ended with status $status" >&2; cat "$out/$name.txt" "$out/$name.ping" >&2; exit 1; }
    read -r sent answered slowest late < <(sed -n 's/^pings \([0-9]*\), answered \([0-9]*\), slowest \([0-9]*\) ms, over 1 s \([0-9]*\)$/\1 \2 \3 \4/p' "$out/$name.ping")
    # The program waited for a ping before the job and for another after it: at least two.
    if [ -z "${sent:-}" ] || [ "$sent" -lt 2 ] || [ "$late" -ne 0 ] || [ "$answered" -ne "$sent" ]; then
      echo "real-print: $name: the window did not answer every ping within 1 s: $(cat "$out/$name.ping")" >&2
      exit 1
    fi
    pinged="$sent pings answered, the slowest in $slowest ms"
  }
  expect_message() {  # name, the message's words
    grep -qF "message box [Error]: The order could not be printed: $2" "$out/$1.txt" ||
      { echo "real-print: $1: no message \"$2\"" >&2; cat "$out/$1.txt" >&2; exit 1; }
  }

  cupsreject "$queue"
  print_pinged refused --
  cupsaccept "$queue"
  expect_message refused "the printer refused it."
  echo "  ok: a printer that rejects jobs: \"the printer refused it.\"; $pinged"

  # Paused, the queue would keep the job until someone resumes it, and print it then.
  cupsdisable "$queue"
  print_pinged paused --
  waiting=$(lpstat -o "$queue" 2>/dev/null || true)
  cupsenable "$queue"
  expect_message paused "the printer is paused: resume it in your desktop's printer settings."
  [ -z "$waiting" ] || { echo "real-print: the paused printer's job was left waiting: $waiting" >&2; exit 1; }
  echo "  ok: a paused printer: \"the printer is paused\", and no job left waiting; $pinged"

  # A print server that takes the connection and never answers: a socket nobody reads.
  python3 tests/support/silent_socket.py "$out/silent.sock" </dev/null >/dev/null 2>&1 &
  silent=$!
  for _ in $(seq 100); do [ -S "$out/silent.sock" ] && break; sleep 0.05; done
  print_pinged silent CUPS_SERVER="$out/silent.sock" --
  kill "$silent"
  silent=""
  expect_message silent "the print server did not answer."
  grep -q "initialization failed" "$out/silent.txt" &&
    { echo "real-print: the silent print server was taken for a missing printer" >&2; exit 1; }
  echo "  ok: a print server that never answers: \"the print server did not answer.\"; $pinged"

  # Stopped, not gone: its socket still takes connections, and every request waits for an answer.
  print_pinged stopped -- run "kill -STOP $cupsd_pid"
  kill -CONT "$cupsd_pid"
  expect_message stopped "the print server did not answer."
  read -r took _ < <(sed -n 's/^printing took \([0-9]*\) ms, \([0-9]*\) ticks.*/\1 \2/p' "$out/stopped.txt")
  [ "${took:-99999}" -le 25000 ] || { echo "real-print: the job waited ${took:-?} ms for the stopped server" >&2; exit 1; }
  cancel -a "$queue" 2>/dev/null || true
  echo "  ok: cupsd stopped while the job is sent: \"the print server did not answer.\" after $took ms; $pinged"

  # A TMPDIR with no room left: printing writes nothing there, so the order prints.
  full="$out/full"
  mkdir "$full"
  if mount -t tmpfs -o size=16k tmpfs "$full" 2>/dev/null; then
    dd if=/dev/zero of="$full/filler" bs=4k 2>/dev/null || true
    pdfs_before=$(find "$out" -name '*.pdf' -size +0 | wc -l)
    print_pinged full-tmpdir TMPDIR="$full" --
    umount "$full"
    full=""
    if grep -q "could not be printed\|initialization failed" "$out/full-tmpdir.txt"; then
      echo "real-print: a full TMPDIR stopped the printout: $(cat "$out/full-tmpdir.txt")" >&2
      exit 1
    fi
    for _ in $(seq 300); do
      [ "$(find "$out" -name '*.pdf' -size +0 | wc -l)" -gt "$pdfs_before" ] && break
      sleep 0.1
    done
    [ "$(find "$out" -name '*.pdf' -size +0 | wc -l)" -gt "$pdfs_before" ] ||
      { echo "real-print: with a full TMPDIR no PDF arrived" >&2; exit 1; }
    echo "  ok: a full TMPDIR: the order printed all the same; $pinged"
  else
    echo "  skipped: a full TMPDIR (no tmpfs may be mounted here)"
  fi
  kill "$ping_xvfb"
  ping_xvfb=""
fi

echo "== a print server that stops answering"
# Stopped, not gone: its socket still takes connections, and CUPS's own waits would last a minute
# each. The game must give up within seconds, its event loop running meanwhile.
kill -STOP "$cupsd_pid"
stopped=$cupsd_pid
timeout -s KILL 60 "$program" | tee "$out/run3.txt"
kill -CONT "$cupsd_pid"
stopped=""
grep -q "message box \[Error\]: The order could not be printed: the print server did not answer." "$out/run3.txt" ||
  { echo "real-print: a stopped print server was not reported as such" >&2; exit 1; }
read -r took ticks < <(sed -n 's/^printing took \([0-9]*\) ms, \([0-9]*\) ticks.*/\1 \2/p' "$out/run3.txt")
[ "${took:-99999}" -le 8000 ] || { echo "real-print: the game waited ${took:-?} ms for the stopped server" >&2; exit 1; }
# How steadily it ran is for the pinged runs above to tell, by a window manager's measure; here
# only that it did.
[ "$ticks" -ge 1 ] ||
  { echo "real-print: the event loop stood still while the server was asked ($ticks ticks in $took ms)" >&2; exit 1; }
echo "  ok: gave up after $took ms; the event loop ran meanwhile ($ticks ticks of 50 ms)"

echo "== without a default printer"
if [ -n "$previous_default" ]; then
  echo "real-print: another default printer ($previous_default) exists; not printing on it"
  echo "real-print: passed (the failure check was skipped)"
  exit 0
fi
lpadmin -x "$queue"
pdfs_before=$(find "$out" -name '*.pdf' | wc -l)
"$program" | tee "$out/run2.txt"
grep -q "^profile device: ,,$" "$out/run2.txt"
grep -q "message box \[Error\]: Printer initialization failed." "$out/run2.txt"
if grep -q "message box \[printing\]" "$out/run2.txt"; then
  echo "real-print: it went on printing" >&2
  exit 1
fi
sleep 1
[ "$(find "$out" -name '*.pdf' | wc -l)" -eq "$pdfs_before" ] || { echo "real-print: something was printed" >&2; exit 1; }
echo "real-print: passed"
