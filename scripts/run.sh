#!/usr/bin/env bash
# Sets up everything Namfex! needs on Debian 12 (run as root to install packages), builds it
# and starts the window program (it needs a desktop session: DISPLAY or WAYLAND_DISPLAY). Safe
# to run again: what is there already is kept.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build/release

exec build/release/src/namfex "$@"
