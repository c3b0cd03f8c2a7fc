#!/usr/bin/env bash
# Times namfex-list on synthetic trees side by side with what a user would otherwise type:
# find, find | sort -f, bfs and fd. Prints per tree a table of wall-clock medians, the ratio
# to `find TREE`, CPU time and peak memory, from several interleaved runs.
#
#   bench/run.sh [--runs N] [--small] [--large] [--list PATH-TO-namfex-list] [--build DIR]
#                [--before PATH-TO-AN-OLDER-namfex-list]
#
# Without --list it builds namfex-list (Release) in DIR (default build/bench). The trees are
# made once by bench/maketree.pl below /dev/shm when it is writable (creating files on a disk
# is slow), else below $TMPDIR, and kept for later runs. Needs bench/setup.sh first (bfs,
# fd-find, GNU time and the de_DE.UTF-8 locale).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
build=build/bench
list=
before=
sizes=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --small) sizes+=(small); shift ;;
    --large) sizes+=(large); shift ;;
    --list) list=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --before) before=$2; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
[ ${#sizes[@]} -eq 0 ] && sizes=(small large)

# shellcheck source=bench/common.sh
. bench/common.sh
need_tools bfs fdfind /usr/bin/time perl
use_german_locale
prepare_lists

declare -A files=([small]=100000 [large]=1000000)
declare -A folders=([small]=10000 [large]=60000)
tree_for() { bench_tree "$1" "${files[$1]}" "${folders[$1]}"; }

names=("find" "find -printf | sort -f" "bfs" "fdfind" "namfex unsorted full paths"
       "namfex defaults (sorted names)" "namfex sorted full paths"
       "before: unsorted full paths" "before: defaults" "before: sorted full paths")

run_tree() {
  local tree=$1
  local -a cmds=(
    "exec find '$tree'"
    "find '$tree' -type f -printf '%f\n' | sort -f"
    "exec bfs '$tree'"
    "exec fdfind . '$tree'"
    "exec '$list' --options 10100011000110 '$tree'"
    "exec '$list' --options 01010101000110 '$tree'"
    "exec '$list' --options 01100101000110 '$tree'"
  )
  if [ -n "$before" ]; then
    cmds+=("exec '$before' --options 10100011000110 '$tree'"
           "exec '$before' --options 01010101000110 '$tree'"
           "exec '$before' --options 01100101000110 '$tree'")
  fi
  local out
  out=$(mktemp -d)
  local find_bytes
  find_bytes=$(find "$tree" | wc -c)
  local load_before
  load_before=$(cut -d' ' -f1-3 /proc/loadavg)
  # One warm-up round, then the timed rounds; the commands take turns so that a change in
  # the machine's load falls on all of them alike.
  for round in $(seq 0 "$runs"); do
    for i in "${!cmds[@]}"; do
      /usr/bin/time -f '%e %U %S %M' -o "$out/t" env LC_ALL=$locale sh -c "${cmds[$i]} >/dev/null" ||
        { echo "failed: ${cmds[$i]}" >&2; exit 1; }
      [ "$round" -gt 0 ] && cat "$out/t" >>"$out/$i"
    done
  done
  printf '\n%s: %s files, %s folders; `find` output %.1f MB; %s runs each, LC_ALL=%s\n' \
    "$tree" "$(find "$tree" -type f | wc -l)" "$(find "$tree" -type d | wc -l)" \
    "$(calc "$find_bytes / 1048576")" "$runs" "$locale"
  printf 'load average before: %s, after: %s (on %s cores)\n' "$load_before" "$(cut -d' ' -f1-3 /proc/loadavg)" "$(nproc)"
  printf '%-32s %9s %8s %9s %9s %12s\n' "command" "wall s" "x find" "cpu s" "peak MB" "peak/output"
  local find_wall
  find_wall=$(awk '{print $1}' "$out/0" | median)
  for i in "${!cmds[@]}"; do
    local wall cpu peak
    wall=$(awk '{print $1}' "$out/$i" | median)
    cpu=$(awk '{print $2 + $3}' "$out/$i" | median)
    peak=$(awk '{print $4}' "$out/$i" | median)
    printf '%-32s %9.2f %8.2f %9.2f %9.1f %12.2f\n' "${names[$i]}" "$wall" \
      "$(calc "$wall / $find_wall")" "$cpu" "$(calc "$peak / 1024")" \
      "$(calc "$peak * 1024 / $find_bytes")"
  done
  rm -rf "$out"
}

echo "namfex-list: $list${before:+ (before: $before)}"
for size in "${sizes[@]}"; do
  run_tree "$(tree_for "$size")"
done
echo
echo "wall, cpu (user + system) and peak memory (largest process of a pipeline) are medians;"
echo "peak/output relates peak memory to the size of the output of \`find TREE\`."
