#!/usr/bin/env bash
# Makes the game's .deb from this tree, in build/release (the build scripts/play.sh makes; see
# scripts/make-deb.sh), and with --install installs it for everyone on this machine: the game is
# then in every user's desktop menu, and `zindys-quorble` starts it from a terminal.
# Usage: scripts/package.sh [--install]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/check-tree-path.sh
case ${1:-} in
  "" | --install) ;;
  *) echo "usage: $0 [--install]" >&2; exit 2 ;;
esac
scripts/install-deps.sh package
deb=$(scripts/make-deb.sh build/release)
if [ "${1:-}" = --install ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get -o DPkg::Lock::Timeout=300 install -y -qq "$deb"
  echo "Zindy's Quorble is installed for everyone: it is in the desktop's menu, and zindys-quorble starts it."
else
  echo "The package is $deb; scripts/package.sh --install installs it for everyone."
fi
