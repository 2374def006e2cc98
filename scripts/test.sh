#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once plainly, once under
# AddressSanitizer + UndefinedBehaviorSanitizer, then the end-to-end runs of the real program.
# Every build treats a warning as an error.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

jobs=$(nproc)
run_suite() {  # build dir, extra cmake flags...
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300
}

# A warning fails the run (ZQ_WERROR=OFF scripts/test.sh lets a newer compiler's new warnings pass).
werror=-DZQ_WERROR=${ZQ_WERROR:-ON}

# The player's optimised build and the benchmarks warn at other places than the test builds.
cmake -S . -B build/release-check -G Ninja -DCMAKE_BUILD_TYPE=Release -DZQ_TESTS=OFF "$werror" >/dev/null
cmake --build build/release-check -j "$jobs"

run_suite build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo "$werror"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
run_suite build/asan -DCMAKE_BUILD_TYPE=Debug -DZQ_SANITIZE=ON -DZQ_BENCH=OFF "$werror"
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

# The end-to-end runs use the machine's print server and fixed display numbers: one test run at a
# time takes them.
exec 9>"${TMPDIR:-/tmp}/zindys-quorble-e2e.lock"
flock 9
# The real program keeps its settings between runs: the end-to-end runs keep theirs apart from the
# user's, and start from the defaults.
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
for script in tests/e2e/*.sh tests/print/*.sh; do
  [ -x "$script" ] || continue
  echo "== $script"
  "$script" build/test
done
# The sanitizer build runs the real program on an X server as well: a whole game from the keyboard,
# and the order printed for real. The string checks stay off there: the toolkit's keyboard on X11
# (libxkbcommon-x11) hands strndup a buffer without a terminating zero, which strndup allows.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
for script in tests/e2e/keyboard.sh tests/print/real-print.sh; do
  echo "== $script (sanitizers)"
  "$script" build/asan
done
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS
echo "All tests passed."
