#!/usr/bin/env bash
# Sets up everything the tests need on Debian 12 (run as root to install packages), builds
# Namfex! with warnings as errors and runs the whole test suite. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --with-tests
jobs=$(nproc)

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNAMFEX_WERROR=ON >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test -j "$jobs" --output-on-failure --timeout 600
