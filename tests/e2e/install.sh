#!/usr/bin/env bash
# The package as a distribution would take it, and the installed game: the .deb that
# scripts/make-deb.sh makes (in <build dir>/deb) passes `lintian --pedantic` with no error or
# warning, as does its -dbgsym package; its desktop entry, AppStream metadata and manual page
# validate; installed with apt, it puts the program where the desktop entry says, and the entry,
# started as the desktop starts it from an unrelated folder, starts that program, which finds its
# clips in the installed data (Zindy's greeting is not silent). Then the desktop entry of a user
# who played from a build folder, started the same way. First of all, the scripts that build
# refuse a folder whose path CMake cannot build in.
# Installing the package needs root (or sudo without a password); CI runs as root.
# Usage: tests/e2e/install.sh <build dir>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 <build dir>}" && pwd)
work=$(mktemp -d /tmp/zq-install.XXXXXX)
xvfb=""
game=""
installed_here=""
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo -n"; fi
cleanup() {
  set +e
  for pid in $game $xvfb; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  # A package this test installed goes again; one that was installed before stays, as built here.
  [ -z "$installed_here" ] || $sudo dpkg --purge zindys-quorble >/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "install: $*" >&2; exit 1; }

# In a folder whose path CMake cannot build in, every script that builds says so and stops before
# it makes anything, and makes nothing in the tree or beside it.
for name in 'the "best" games' 'games;more'; do
  tree=$work/paths/$name
  mkdir -p "$tree"
  cp -r "$here/../../scripts" "$tree/"
  before=$(find "$work/paths" | sort)
  for script in play.sh test.sh package.sh "make-deb.sh build/deb"; do
    # shellcheck disable=SC2086 # split on purpose: make-deb.sh takes the build folder
    if (cd "$tree" && DISPLAY=:0 exec scripts/$script) >"$work/refused.log" 2>&1 </dev/null; then
      fail "scripts/$script went ahead in $tree"
    fi
    grep -q "cannot be built in this folder" "$work/refused.log" ||
      { cat "$work/refused.log"; fail "scripts/$script did not say why it stopped in $tree"; }
  done
  [ "$(find "$work/paths" | sort)" = "$before" ] || fail "a refusing script made files in or beside $tree"
done

# The package, as scripts/package.sh makes it.
deb=$("$here/../../scripts/make-deb.sh" "$build/deb") || fail "scripts/make-deb.sh could not make the .deb"
ddeb=$(ls "$build"/deb/zindys-quorble-dbgsym_*.ddeb)
for package in "$deb" "$ddeb"; do
  lintian --pedantic --display-info --fail-on error,warning "$package" >"$work/lintian.log" 2>&1 || {
    cat "$work/lintian.log"
    fail "lintian finds errors or warnings in $(basename "$package")"
  }
  grep -E '^[IPNO]: ' "$work/lintian.log" || true
  # lintian tells a missing hardening feature only as information.
  ! grep 'hardening-' "$work/lintian.log" || fail "$(basename "$package") lacks the hardening above"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
entry=usr/share/applications/zindys-quorble.desktop
metainfo=usr/share/metainfo/org.brindlecote.ZindysQuorble.metainfo.xml
for f in usr/share/zindys-quorble/gofish.wav usr/share/zindys-quorble/intro.wav \
         usr/share/zindys-quorble/order.txt usr/share/zindys-quorble/help/tkw.html \
         "$entry" "$metainfo" usr/share/icons/hicolor/scalable/apps/zindys-quorble.svg \
         usr/share/icons/hicolor/48x48/apps/zindys-quorble.png \
         usr/share/man/man6/zindys-quorble.6.gz usr/share/doc/zindys-quorble/copyright \
         usr/share/doc/zindys-quorble/changelog.gz; do
  [ -s "$root/$f" ] || fail "the .deb lacks /$f"
done
# Not even a hint: the validator's hints are about the menu (more than one main category).
out=$(desktop-file-validate "$root/$entry" 2>&1) || true
[ -z "$out" ] || { echo "$out"; fail "desktop-file-validate finds fault with the desktop entry"; }
appstreamcli validate --no-net --strict "$root/$metainfo" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log"; fail "the AppStream metadata does not validate"; }
# The manual page renders without a warning from man or groff, with its sections.
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man6/zindys-quorble.6.gz" \
  >"$work/man.txt" 2>"$work/man.err" || { cat "$work/man.err"; fail "man cannot render the page"; }
[ ! -s "$work/man.err" ] || { cat "$work/man.err"; fail "the manual page renders with warnings"; }
for section in NAME SYNOPSIS OPTIONS KEYS FILES ENVIRONMENT; do
  grep -q "^$section\$" "$work/man.txt" || fail "the rendered manual page has no $section"
done

exec_line=$(grep '^Exec=' "$root/$entry")
program=${exec_line#Exec=}
[ "$program" = /usr/games/zindys-quorble ] || fail "the desktop entry starts $program, not /usr/games/zindys-quorble"
file "$root$program" | grep -q 'ELF.*, stripped' || fail "$program is not a stripped program in the .deb"
# Its debug symbols are the -dbgsym package's.
build_id=$(readelf -n "$root$program" | awk '/Build ID:/ { print $3 }')
dpkg-deb -c "$ddeb" >"$work/ddeb.txt"
[ -n "$build_id" ] && dpkg-deb -f "$ddeb" Build-Ids | grep -qw "$build_id" &&
  grep -q "/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug\$" "$work/ddeb.txt" ||
  fail "the -dbgsym package does not hold the symbols of $program (build id ${build_id:-none})"
grep -q "<binary>$(basename "$program")</binary>" "$root/$metainfo" ||
  fail "the AppStream metadata does not name the program the entry starts"
grep -q '<launchable type="desktop-id">zindys-quorble.desktop</launchable>' "$root/$metainfo" ||
  fail "the AppStream metadata does not name the desktop entry"

n=70
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
export DISPLAY=:$n
Xvfb "$DISPLAY" -screen 0 1024x768x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

# Started from a desktop entry, as the desktop does: the game's window, and the process behind
# it running the program the entry names. Takes the entry and the program it must run.
launch_entry() {
  local entry=$1 want=$2
  (cd "$work/elsewhere" && exec gio launch "$entry") >"$work/launch.log" 2>&1 ||
    { cat "$work/launch.log"; fail "the desktop could not start $entry"; }
  game=""
  for _ in $(seq 200); do
    game=$(xdotool search --onlyvisible --name "^Zindy's Quorble V2.0\$" getwindowpid 2>/dev/null || true)
    [ -n "$game" ] && break
    sleep 0.05
  done
  [ -n "$game" ] || fail "$entry started no game"
  [ "$(readlink "/proc/$game/exe")" = "$want" ] ||
    fail "$entry started $(readlink "/proc/$game/exe"), not $want"
}
stop_game() {
  kill "$game" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.05; done
  kill -9 "$game" 2>/dev/null || true
  game=""
}
mkdir -p "$work/elsewhere"

if [ -n "$sudo" ] && ! $sudo true 2>/dev/null; then
  echo "install: installing the package needs root: not installed, not started from its entry"
else
  dpkg-query -W -f='${Status}' zindys-quorble 2>/dev/null | grep -q 'install ok installed' ||
    installed_here=1
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y -qq \
    --no-install-recommends "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt could not install the .deb"; }
  [ -x "$program" ] || fail "installed, the package did not put the program at $program"
  # The menu's entry, in a session whose PATH lacks /usr/games; the clips come from
  # /usr/share/zindys-quorble.
  PATH=/usr/bin:/bin SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" \
    launch_entry "/$entry" "$program"
  # The greeting's first loud sample, however late a busy machine plays it (at most a minute).
  loudest=0
  for _ in $(seq 300); do
    if [ -s "$work/audio.raw" ]; then
      loudest=$(od -An -v -td2 -w2 "$work/audio.raw" | awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }')
      [ "$loudest" -gt 500 ] && break
    fi
    sleep 0.2
  done
  [ -s "$work/audio.raw" ] || fail "no sound reached the device"
  [ "$loudest" -gt 500 ] || fail "the greeting was silent: the installed clips were not found"
  stop_game
  if [ -z "$installed_here" ]; then
    echo "install: zindys-quorble was installed before: it is now the package built here"
  fi
fi

# The desktop entry scripts/play.sh leaves for a user with a fresh home, for a build in a folder
# whose name the entry must quote: valid, and its Exec, as the desktop runs it, starts the game.
odd=$work/'a "quoted" $HOME `folder` \ here'
mkdir -p "$odd"
cp "$build/zindys-quorble" "$odd/"
export HOME=$work/home
mkdir -p "$HOME"
user_entry=$(env -u XDG_DATA_HOME "$here/../../scripts/desktop-entry.sh" "$odd/zindys-quorble")
[ "$user_entry" = "$HOME/.local/share/applications/zindys-quorble.desktop" ] || fail "the entry went to $user_entry"
[ -s "$HOME/.local/share/icons/hicolor/48x48/apps/zindys-quorble.png" ] || fail "no icon beside the entry"
out=$(desktop-file-validate "$user_entry" 2>&1) || true
[ -z "$out" ] || { echo "$out"; fail "the user's desktop entry does not validate"; }
SDL_AUDIODRIVER=dummy launch_entry "$user_entry" "$odd/zindys-quorble"
echo "install: passed"
