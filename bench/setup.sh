#!/usr/bin/env bash
# Installs what the benchmarks need on Debian 12 (run as root): the tools compared against
# (bfs, fd-find), GNU time, Google Benchmark for bench/micro, and the German locale the timed
# sorts use. Not part of the test setup. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh bfs fd-find time locales libbenchmark-dev libfuse3-dev pkg-config
# Through locale.gen, so that the locale outlives the next regeneration of the locales.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >>/etc/locale.gen
  locale-gen
fi
