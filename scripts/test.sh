#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once plainly on the player's optimised
# build, once under AddressSanitizer + UndefinedBehaviorSanitizer, and the end-to-end runs of the
# real program beside them. Every build treats a warning as an error.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/check-tree-path.sh
scripts/install-deps.sh test

jobs=$(nproc)
configure() {  # build dir, extra cmake flags...
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}
# While the end-to-end runs go on beside them, the suites and the sanitized build give way to
# those runs (a niceness of 3: a third less of a core than the real program, its X server and its
# sound and print servers), so that those keep up with the real clock. They do not give way
# further: on a machine that other programs keep busy, a lower priority than theirs (the idle
# class, a niceness of 19) would leave the suites almost no processor time at all.
background() { nice -n 3 "$@"; }
run_suite() {  # build dir
  background ctest --test-dir "$1" -j "$jobs" --output-on-failure --timeout 300
}

# Each phase ends with its wall-clock time and the processor time of what it ran (the shell's
# `times`, read in this shell: a subshell has children of its own).
phase_file=$(mktemp)
phase() {  # name, command...
  local name=$1 start=$SECONDS status=0 u0 s0 u1 s1
  shift
  times >"$phase_file"
  { read -r _ && read -r u0 s0; } <"$phase_file"
  "$@" || status=$?
  times >"$phase_file"
  { read -r _ && read -r u1 s1; } <"$phase_file"
  echo "== $name: $((SECONDS - start)) s, $(awk -v u0="$u0" -v s0="$s0" -v u1="$u1" -v s1="$s1" '
    function sec(t, part) { split(t, part, /[ms]/); return part[1] * 60 + part[2] }
    BEGIN { t = sec(u1) + sec(s1) - sec(u0) - sec(s0); printf "%.0f", (t > 0 ? t : 0) }') s of processor time"
  return "$status"
}

# A warning fails the run (ZQ_WERROR=OFF scripts/test.sh lets a newer compiler's new warnings pass).
werror=-DZQ_WERROR=${ZQ_WERROR:-ON}

# One tree is the player's optimised build (the benchmarks in it warn at other places than the
# sanitized tree) and the plain suite's.
# Whisper, the voice test's second listener, runs in a Python environment of its own (some 6 GB,
# set up once and kept under ~/.cache): it is set up beside the optimised build, at the ordinary
# priority, so that the voice test finds it ready. Where it cannot be had the voice test says so
# and listens with pocketsphinx alone.
whisper_log=$(mktemp)
tools/voice-table --whisper-ready >"$whisper_log" 2>&1 &
whisper_pid=$!
configure build/test -DCMAKE_BUILD_TYPE=Release "$werror"
phase "the optimised build" cmake --build build/test -j "$jobs"
phase "Whisper's environment" wait "$whisper_pid" || {
  echo "Whisper's environment could not be set up; the voice test listens with pocketsphinx alone:"
  tail -n 5 "$whisper_log"
}
rm -f "$whisper_log"

# The end-to-end runs need only that tree, and spend most of their time waiting on the real clock:
# they run beside the suites, one at a time, and report at the end. They use the machine's print
# server and fixed display numbers, so one test run at a time takes them.
e2e_log=$(mktemp)
e2e_config=$(mktemp -d)
run_e2e() {
  exec 9>"${TMPDIR:-/tmp}/zindys-quorble-e2e.lock"
  flock 9
  # The real program keeps its settings between runs: the end-to-end runs keep theirs apart from
  # the user's, and start from the defaults.
  export XDG_CONFIG_HOME=$e2e_config
  export XDG_DATA_HOME=$e2e_config/data  # and their learning records
  for script in tests/e2e/*.sh tests/print/*.sh; do
    [ -x "$script" ] || continue
    echo "== $script"
    "$script" build/test || { echo "== $script FAILED"; exit 1; }
  done
  echo "== the end-to-end runs ended $SECONDS s into the test command"
}
# A group of its own, so that a failed or interrupted run stops every process the scripts started.
set -m
run_e2e </dev/null >"$e2e_log" 2>&1 &
e2e_pid=$!
set +m
trap 'kill -- -$e2e_pid 2>/dev/null || true; rm -rf "$e2e_log" "$e2e_config" "$phase_file"' EXIT

phase "the plain suite" run_suite build/test

configure build/asan -DCMAKE_BUILD_TYPE=Debug -DZQ_SANITIZE=ON -DZQ_BENCH=OFF "$werror"
phase "the sanitized build" background cmake --build build/asan -j "$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
phase "the sanitized suite" run_suite build/asan
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

e2e_status=0
phase "the rest of the end-to-end runs" wait "$e2e_pid" || e2e_status=$?
cat "$e2e_log"
[ "$e2e_status" -eq 0 ] || { echo "The end-to-end runs failed." >&2; exit 1; }

# The sanitizer build runs the real program on an X server as well: a whole game from the keyboard,
# and the order printed for real. The string checks stay off there: the toolkit's keyboard on X11
# (libxkbcommon-x11) hands strndup a buffer without a terminating zero, which strndup allows.
exec 9>"${TMPDIR:-/tmp}/zindys-quorble-e2e.lock"
flock 9
export XDG_CONFIG_HOME=$e2e_config
export XDG_DATA_HOME=$e2e_config/data
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
sanitized_e2e() {
  local script
  for script in tests/e2e/keyboard.sh tests/print/real-print.sh; do
    echo "== $script (sanitizers)"
    "$script" build/asan
  done
}
phase "the end-to-end runs with the sanitizers" sanitized_e2e
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS
echo "All tests passed."
