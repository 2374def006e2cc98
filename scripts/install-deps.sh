#!/usr/bin/env bash
# Installs the Debian packages the game needs that are missing: "build" for building and playing,
# "package" for making its .deb as well, "test" for the tests and benchmarks as well. Installs
# nothing when everything is there.
set -euo pipefail

build_packages=(cmake ninja-build gcc g++ pkg-config qt6-base-dev qt6-base-private-dev qt6-svg-dev
  qt6-qpa-plugins
  qt6-wayland libwayland-dev wayland-protocols
  libsdl2-dev libpulse-dev libcups2-dev libxcb-xfixes0-dev libsqlite3-dev fonts-liberation2)
# CPack's .deb needs dpkg-shlibdeps, which finds the program's libraries with `file`.
package_packages=(dpkg-dev file)
test_packages=(libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth xdotool imagemagick x11-utils x11-xserver-utils sox libsox-fmt-all
  cups printer-driver-cups-pdf poppler-utils appstream desktop-file-utils libglib2.0-bin valgrind
  lintian man-db
  weston pulseaudio
  python3 python3-venv pocketsphinx pocketsphinx-en-us python3-pocketsphinx ffmpeg aubio-tools openbox
  pulseaudio-utils pipewire-bin pipewire-pulse wireplumber dbus-daemon stress-ng)

wanted=("${build_packages[@]}")
case ${1:-build} in
  build) ;;
  package) wanted+=("${package_packages[@]}") ;;
  test) wanted+=("${package_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [build|package|test]" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=300 update -qq
$sudo apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "${missing[@]}"
