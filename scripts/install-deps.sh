#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test Namfex!.
# Idempotent: packages already present are left as they are.
set -euo pipefail

build_pkgs=(g++ make cmake ninja-build pkg-config qt6-base-dev qt6-translations-l10n libicu-dev
            libcanberra-dev libgtest-dev googletest)
run_pkgs=(libcanberra-pulse pulseaudio fonts-liberation2)
test_pkgs=(xvfb xauth x11-utils xclip xdotool openbox pulseaudio-utils imagemagick
           desktop-file-utils appstream dpkg-dev file)

want=("${build_pkgs[@]}" "${run_pkgs[@]}")
[ "${1:-}" = "--with-tests" ] && want+=("${test_pkgs[@]}")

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
