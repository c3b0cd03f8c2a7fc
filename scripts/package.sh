#!/usr/bin/env bash
# Builds the Debian package of Namfex! (run as root on Debian 12 to install what it needs).
# Install it with: apt-get install ./build/release/namfex_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --with-packaging
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build/release
(cd build/release && cpack)
ls build/release/namfex_*.deb
