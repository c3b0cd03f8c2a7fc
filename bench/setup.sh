#!/usr/bin/env bash
# Installs what the benchmarks need on Debian 12 (run as root): the tools compared against
# (bfs, fd-find), GNU time, hyperfine, Google Benchmark for bench/micro, and the German
# locale the timed sorts use. Not part of the test setup. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
pkgs=(bfs fd-find time hyperfine locales libbenchmark-dev perl)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
