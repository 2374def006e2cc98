#!/usr/bin/env bash
# Makes the game's .deb from this tree, in build/release (the build scripts/play.sh makes), and
# with --install installs it for everyone on this machine: the game is then in every user's
# desktop menu, and `zindys-quorble` starts it from a terminal.
# Usage: scripts/package.sh [--install]
set -euo pipefail
cd "$(dirname "$0")/.."
case ${1:-} in
  "" | --install) ;;
  *) echo "usage: $0 [--install]" >&2; exit 2 ;;
esac
scripts/install-deps.sh package
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZQ_TESTS=OFF -DZQ_BENCH=OFF \
  -DZQ_WERROR=OFF >/dev/null
cmake --build "$build" >"$build/build.log" 2>&1 || { cat "$build/build.log" >&2; exit 1; }
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
deb=$(ls -t "$PWD/$build"/zindys-quorble_*.deb | head -n 1)
if [ "${1:-}" = --install ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get -o DPkg::Lock::Timeout=300 install -y -qq "$deb"
  echo "Zindy's Quorble is installed for everyone: it is in the desktop's menu, and zindys-quorble starts it."
else
  echo "The package is $deb; scripts/package.sh --install installs it for everyone."
fi
