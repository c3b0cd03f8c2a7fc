#!/usr/bin/env bash
# Installs the Debian packages needed to build and run Namfex!, with --with-tests also those
# the tests need, with --with-packaging those the Debian package needs, with --with-file-managers
# the file managers whose context-menu entries Namfex! installs (to try them by hand), with
# --with-windows the cross compiler, Wine and NSIS that scripts/windows-toolchain.sh and the Windows
# build use, and any further packages named. Idempotent: packages already present are left as they are.
#   scripts/install-deps.sh [--with-tests] [--with-packaging] [--with-file-managers] [--with-windows]
#                           [PACKAGE...]
set -euo pipefail

build_pkgs=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-translations-l10n libicu-dev libxcb1-dev
            libcanberra-dev libgtest-dev)
# The sound goes to the desktop's own sound server.
run_pkgs=(libcanberra-pulse fonts-liberation2)
# The end-to-end tests start their own X server, window manager and sound server; the
# accessibility test its own session bus and accessibility bus, read through pyatspi; the
# file-manager test copies with PCManFM.
test_pkgs=(xvfb x11-utils xclip xdotool openbox pulseaudio desktop-file-utils appstream
           dbus-daemon dbus-bin at-spi2-core python3-pyatspi pcmanfm)
package_pkgs=(dpkg-dev file lintian)
# KDE's Dolphin and Cinnamon's Nemo read the entries installed under share/kio and share/nemo.
file_manager_pkgs=(dolphin nemo)
# Cross-building for Windows (posix threads, for std::thread) and running the result under Wine;
# dpkg-dev unpacks the Debian source packages of Qt, ICU and GoogleTest, the Qt tools of the system
# serve as host tools for the cross-built Qt. The window program's test under Wine starts its own
# X server and window manager, drives them with xdotool and takes a screenshot with ImageMagick.
windows_pkgs=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
              mingw-w64-x86-64-dev wine wine64 nsis dpkg-dev make perl python3 qt6-base-dev-tools
              xvfb x11-utils openbox xdotool imagemagick)

want=("${build_pkgs[@]}" "${run_pkgs[@]}")
for arg in "$@"; do
  case "$arg" in
    --with-tests) want+=("${test_pkgs[@]}") ;;
    --with-packaging) want+=("${package_pkgs[@]}") ;;
    --with-file-managers) want+=("${file_manager_pkgs[@]}") ;;
    --with-windows) want+=("${windows_pkgs[@]}") ;;
    -*) echo "unknown option: $arg" >&2; exit 2 ;;
    *) want+=("$arg") ;;
  esac
done

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run this script as root to install them." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
