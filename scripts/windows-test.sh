#!/usr/bin/env bash
# Builds Namfex! (the window program, namfex-list) and the core tests for Windows with the
# toolchain of scripts/windows-toolchain.sh, and runs the tests under Wine, in a Wine folder of
# their own (build/windows/wine). Without that toolchain it says so and does nothing else.
#   scripts/windows-test.sh [LINUX_NAMFEX_LIST]
# namfex-list for Windows is compared with namfex-list for Linux, and the window is dragged onto
# from the drag source of the same Linux build (tests/namfex_dragsource beside its src/): the
# ones of the build whose namfex-list is given, else ones built here in build/windows-host.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! prefix=$(scripts/windows-toolchain.sh --print-cache); then
  echo "Windows tests skipped: the Windows toolchain is not built (scripts/windows-toolchain.sh builds it)."
  exit 0
fi
jobs=${NAMFEX_JOBS:-$(nproc)}
started=$SECONDS

linux_list=${1:-}
if [ -z "$linux_list" ]; then
  cmake -S . -B build/windows-host -G Ninja -DNAMFEX_GUI=ON -DBUILD_TESTING=ON >/dev/null
  cmake --build build/windows-host -j "$jobs" --target namfex-list namfex_dragsource
  linux_list=build/windows-host/src/namfex-list
fi
linux_list=$(realpath "$linux_list")
linux_dragsource=$(dirname "$linux_list")/../tests/namfex_dragsource
if [ -x "$linux_dragsource" ]; then
  linux_dragsource=$(realpath "$linux_dragsource")
else
  echo "The window test under Wine is left out: no $linux_dragsource (a Linux build with NAMFEX_GUI=ON has it)."
  linux_dragsource=
fi

# The tests, and the build (it lists the tests of each test program by running it), run in a
# 64-bit Wine folder of our own, with one Wine server kept for the whole run.
export WINEPREFIX=$PWD/build/windows/wine WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineserver -p 2>/dev/null || true # one left running in this folder (a run stopped midway) serves as well
trap 'wineserver -k || true' EXIT
# Wine's own services start with the first program and stay as long as the server: started here,
# they hold no output pipe of a test, whose reader would otherwise wait for them to end.
wine wineboot --init >/dev/null 2>&1

cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_PREFIX_PATH="$prefix" \
  -DNAMFEX_GUI=ON -DNAMFEX_WERROR=ON -DNAMFEX_LINUX_LIST="$linux_list" -DNAMFEX_LINUX_DRAGSOURCE="$linux_dragsource" \
  >/dev/null
cmake --build build/windows -j "$jobs"
built=$SECONDS

left_out=build/windows/posix-only-tests.txt
echo "Left out of the Windows build, as they stand on POSIX: $(wc -l <"$left_out") test files, with" \
  "$(sed 's|^|tests/|' "$left_out" | xargs cat | grep -cE '^TEST(_F|_P)?\(') TEST definitions:"
sed 's/^/  /' "$left_out"

# Now and then Wine ends a start before the program runs, with exit code 1 and no output (one start
# of the same test in 3000 here). So what failed is run a second time, alone, and fails the run only
# if it fails again; the first failure stays in the log.
status=0
if ! ctest --test-dir build/windows -j "$jobs" --output-on-failure --timeout 300; then
  echo "Run once more, one at a time: the tests that failed under Wine."
  ctest --test-dir build/windows --rerun-failed --output-on-failure --timeout 300 || status=$?
fi
echo "Windows build: $((built - started)) s; Windows tests under Wine: $((SECONDS - built)) s"
exit "$status"
