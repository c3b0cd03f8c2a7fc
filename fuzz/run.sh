#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time (seconds, default 60).
# Usage (as root on a fresh machine, to install clang): fuzz/run.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

scripts/install-deps.sh
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    { apt-get update -qq && apt-get install -y -qq --no-install-recommends "$p"; }
done

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNAMFEX_FUZZ=ON \
  -DNAMFEX_GUI=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build build/fuzz

status=0
for target in formattext optiontext nthword addtolist dropdata; do
  corpus=build/fuzz/corpus/$target
  mkdir -p "$corpus"
  log=build/fuzz/$target.log
  if build/fuzz/fuzz/fuzz_$target -max_total_time="$seconds" -print_final_stats=1 "$corpus" >"$log" 2>&1; then
    runs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
    echo "$target: ok, $runs executions in ${seconds}s"
  else
    echo "$target: FAILED, see $log"; status=1
  fi
done
exit $status
