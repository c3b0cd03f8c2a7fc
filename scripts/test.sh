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

# The core and its tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNAMFEX_SANITIZE=ON -DNAMFEX_GUI=OFF \
  -DNAMFEX_WERROR=ON >/dev/null
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/sanitize -j "$jobs" --output-on-failure --timeout 900 -L core

# The Debian package as scripts/package.sh builds it, checked by lintian (errors fail the run).
scripts/package.sh

# The core and namfex-list built for Windows and tested under Wine, when the Windows toolchain of
# scripts/windows-toolchain.sh is there (it says so plainly when not).
scripts/windows-test.sh build/test/src/namfex-list
