#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time (seconds, default 60).
# Usage (as root on a fresh machine, to install clang): fuzz/run.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

scripts/install-deps.sh clang libclang-rt-14-dev

CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNAMFEX_FUZZ=ON \
  -DNAMFEX_GUI=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build build/fuzz

status=0
for program in build/fuzz/fuzz/fuzz_*; do
  target=${program##*/fuzz_}
  corpus=build/fuzz/corpus/$target
  mkdir -p "$corpus"
  log=build/fuzz/$target.log
  if "$program" -max_total_time="$seconds" -print_final_stats=1 "$corpus" >"$log" 2>&1; then
    runs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
    echo "$target: ok, $runs executions in ${seconds}s"
  else
    echo "$target: FAILED, see $log"; status=1
  fi
done
exit $status
