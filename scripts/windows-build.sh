#!/usr/bin/env bash
# Builds Namfex! for 64-bit Windows (Release, in build/windows-release) and packs it; run as root on
# Debian 12 (scripts/windows-toolchain.sh installs the packages it needs and, the first time, builds
# Qt, ICU and GoogleTest for Windows). It leaves:
#   build/windows/namfex/                          the program folder, to copy anywhere and run
#   build/windows/namfex-<version>-portable.zip    that folder as a zip
#   build/windows/namfex-<version>-setup.exe       the installer (per user; "setup.exe /S" is silent)
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS

scripts/windows-toolchain.sh
prefix=$(scripts/windows-toolchain.sh --print-cache)
toolchain_done=$SECONDS

# The window program does not build for Windows yet: the package holds namfex-list.exe until then.
cmake -S . -B build/windows-release -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DNAMFEX_GUI=OFF \
  -DNAMFEX_WINDOWS_PACKAGE_DIR="$PWD/build/windows" >/dev/null
cmake --build build/windows-release --target windows-package
echo "Toolchain: $((toolchain_done - started)) s; build and package: $((SECONDS - toolchain_done)) s"
