# shellcheck shell=bash
# What bench/run.sh and bench/share.sh share; sourced from the project's root. The caller's
# variables list, before and build are read and set here, locale is set for the caller.
# shellcheck disable=SC2034,SC2154

calc() { awk "BEGIN { print $1 }"; }
median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

# Exits with a hint when one of the tools is missing.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run bench/setup.sh as root" >&2; exit 1; }
  done
}

# The commands sort and compare in German ($locale); the script itself prints numbers the C way.
use_german_locale() {
  locale -a 2>/dev/null | grep -qix 'de_DE.utf8' || { echo "missing locale de_DE.UTF-8: run bench/setup.sh" >&2; exit 1; }
  locale=de_DE.UTF-8
  export LC_ALL=C
}

# Builds namfex-list (Release) in $build unless $list names one, and makes $list and $before
# absolute paths.
prepare_lists() {
  if [ -z "$list" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNAMFEX_GUI=OFF -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$build" --target namfex-list >/dev/null
    list=$build/src/namfex-list
  fi
  list=$(cd "$(dirname "$list")" && pwd)/$(basename "$list")
  if [ -n "$before" ]; then before=$(cd "$(dirname "$before")" && pwd)/$(basename "$before"); fi
}

# bench_tree NAME FILES FOLDERS: prints the path of a tree made by bench/maketree.pl below
# /dev/shm when it is writable (creating files on a disk is slow), else below $TMPDIR. It is
# made once and kept for later runs, made again when its sizes change.
bench_tree() {
  local base
  if [ -w /dev/shm ]; then base=/dev/shm/namfex-bench; else base=${TMPDIR:-/tmp}/namfex-bench; fi
  mkdir -p "$base"
  local root=$base/$1 params="$2 $3 4013"
  if [ ! -f "$root.done" ] || [ "$(cat "$root.done")" != "$params" ]; then
    rm -rf "$root" "$root.done"
    echo "Building the $1 tree ($2 files in $3 folders) in $root ..." >&2
    # shellcheck disable=SC2086
    perl bench/maketree.pl "$root" $params
    echo "$params" >"$root.done"
  fi
  echo "$root"
}
