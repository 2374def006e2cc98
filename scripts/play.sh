#!/usr/bin/env bash
# Builds the game if needed and starts it on the user's display.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Zindy's Quorble needs a graphical desktop: no DISPLAY or WAYLAND_DISPLAY is set." >&2
  exit 2
fi
scripts/install-deps.sh build
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZQ_TESTS=OFF -DZQ_BENCH=OFF >/dev/null
cmake --build build/release --target zindys-quorble zq_data
exec build/release/zindys-quorble
