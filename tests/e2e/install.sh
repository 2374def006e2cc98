#!/usr/bin/env bash
# The installed program: `cmake --install` into a scratch prefix and a .deb through CPack, the
# desktop entry and AppStream metadata validated, and the installed binary started from an
# unrelated working directory, where it must find its clips (Zindy's greeting is not silent); and
# the desktop entry of a user who played from a build folder, started as the desktop starts it.
# Usage: tests/e2e/install.sh <build dir>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 <build dir>}" && pwd)
work=$(mktemp -d /tmp/zq-install.XXXXXX)
xvfb=""
game=""
cleanup() {
  set +e
  for pid in $game $xvfb; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "install: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/zindys-quorble share/zindys-quorble/gofish.wav share/zindys-quorble/intro.wav \
         share/zindys-quorble/order.txt share/zindys-quorble/help/tkw.html \
         share/applications/zindys-quorble.desktop \
         share/metainfo/org.brindlecote.ZindysQuorble.metainfo.xml \
         share/icons/hicolor/scalable/apps/zindys-quorble.svg \
         share/icons/hicolor/48x48/apps/zindys-quorble.png; do
  [ -e "$prefix/$f" ] || fail "$f was not installed"
done
desktop-file-validate "$prefix/share/applications/zindys-quorble.desktop" | grep -v '^.*: hint:' && \
  fail "the desktop entry does not validate"
appstreamcli validate --no-net "$prefix/share/metainfo/org.brindlecote.ZindysQuorble.metainfo.xml" \
  >"$work/appstream.log" 2>&1 || { cat "$work/appstream.log"; fail "the metainfo does not validate"; }

(cd "$build" && cpack -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log"
  fail "cpack could not make the .deb"
}
contents=$(dpkg-deb -c "$work"/deb/*.deb)
for f in ./usr/bin/zindys-quorble ./usr/share/zindys-quorble/gofish.wav \
         ./usr/share/applications/zindys-quorble.desktop; do
  [[ "$contents" == *" $f"* ]] || fail "the .deb lacks $f"
done

# Started elsewhere, as from the desktop menu: the clips come from share/zindys-quorble.
n=70
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
export DISPLAY=:$n
Xvfb "$DISPLAY" -screen 0 1024x768x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
mkdir -p "$work/elsewhere"
(cd "$work/elsewhere" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" \
  exec "$prefix/bin/zindys-quorble") >"$work/game.log" 2>&1 &
game=$!
sleep 3
kill -0 "$game" 2>/dev/null || { cat "$work/game.log"; fail "the installed program did not keep running"; }
[ -s "$work/audio.raw" ] || fail "no sound reached the device"
# Any sample away from zero: the greeting was read from the installed data.
loudest=$(od -An -v -td2 -w2 "$work/audio.raw" | awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }')
[ "$loudest" -gt 500 ] || fail "the greeting was silent: the installed clips were not found"
kill "$game" && wait "$game" 2>/dev/null || true
game=""

# The desktop entry scripts/play.sh leaves for a user with a fresh home, for a build in a folder
# whose name the entry must quote: valid, and its Exec, as the desktop runs it, starts the game.
odd=$work/'a "quoted" $HOME `folder` \ here'
mkdir -p "$odd"
cp "$build/zindys-quorble" "$odd/"
export HOME=$work/home
mkdir -p "$HOME"
entry=$(env -u XDG_DATA_HOME "$here/../../scripts/desktop-entry.sh" "$odd/zindys-quorble")
[ "$entry" = "$HOME/.local/share/applications/zindys-quorble.desktop" ] || fail "the entry went to $entry"
[ -s "$HOME/.local/share/icons/hicolor/48x48/apps/zindys-quorble.png" ] || fail "no icon beside the entry"
desktop-file-validate "$entry" | grep -v '^.*: hint:' && fail "the user's desktop entry does not validate"
mkdir -m 700 "$work/runtime"
SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$work/runtime gio launch "$entry" >"$work/launch.log" 2>&1 ||
  { cat "$work/launch.log"; fail "the desktop could not start the user's entry"; }
for _ in $(seq 100); do
  game=$(xdotool search --onlyvisible --name "^Zindy's Quorble V2.0\$" getwindowpid 2>/dev/null || true)
  [ -n "$game" ] && break
  sleep 0.05
done
[ -n "$game" ] || fail "the user's entry started no game"
[ "$(readlink "/proc/$game/exe")" = "$odd/zindys-quorble" ] ||
  fail "the entry started $(readlink "/proc/$game/exe"), not the build it names"
echo "install: passed"
