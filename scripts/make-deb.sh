#!/usr/bin/env bash
# Makes the game's .deb in the build tree given, as a distribution builds it: prefix /usr, the
# distribution's compiler and linker flags from dpkg-buildflags with every hardening feature
# (fortified functions, the stack protector, full RELRO with immediate binding), and the program
# stripped, its debug symbols in zindys-quorble-dbgsym_*.ddeb beside the .deb. Prints the .deb's
# path. Needs the packages of `scripts/install-deps.sh package`.
# Usage: scripts/make-deb.sh <build dir>
set -euo pipefail
build=$(realpath -m "${1:?usage: $0 <build dir>}")
cd "$(dirname "$0")/.."
scripts/check-tree-path.sh
mkdir -p "$build"

# Run here, dpkg-buildflags maps this tree's path to "." in the debug information.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1"; }
# Warnings never stop a package's build, whatever the compiler.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZQ_TESTS=OFF -DZQ_BENCH=OFF \
  -DZQ_WERROR=OFF -DCMAKE_INSTALL_PREFIX=/usr \
  "-DCMAKE_C_FLAGS=$(flags CPPFLAGS) $(flags CFLAGS)" \
  "-DCMAKE_CXX_FLAGS=$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(flags LDFLAGS)" >/dev/null
cmake --build "$build" >"$build/build.log" 2>&1 || { cat "$build/build.log" >&2; exit 1; }
rm -f "$build"/zindys-quorble_*.deb "$build"/zindys-quorble-dbgsym_*.ddeb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }

# CPack's debug package lists its file under the staging folder's absolute path in md5sums, and
# leaves the file executable with no copyright beside it. It is rebuilt as Debian's own -dbgsym
# packages are: the file read-only data, its sum under its own path, and the documentation
# folder a link to the program's, which the package depends on.
ddeb=$(ls "$build"/zindys-quorble-dbgsym_*.ddeb)
root=$build/dbgsym-root
rm -rf "$root"
dpkg-deb --raw-extract "$ddeb" "$root"
find "$root/usr/lib/debug" -type f -exec chmod 0644 {} +
mkdir -p "$root/usr/share/doc"
ln -s zindys-quorble "$root/usr/share/doc/zindys-quorble-dbgsym"
(cd "$root" && find usr -type f -exec md5sum {} + | sort -k 2) >"$root/DEBIAN/md5sums"
dpkg-deb --root-owner-group --build "$root" "$ddeb" >/dev/null
rm -rf "$root"
ls "$build"/zindys-quorble_*.deb
