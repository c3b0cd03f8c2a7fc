#!/usr/bin/env bash
# Times namfex-list on a simulated network share side by side with find, bfs and fd (its
# default threads and -j 16): a FUSE file system (bench/share/delayfs.c, built here from
# source against libfuse3) shows a tree of 100,000 files in 6,251 folders and answers every
# request after a fixed delay, many at once. Prints per delay the medians of paired runs (the
# commands take turns, each on a fresh mount, so nothing is kept from the run before) and
# their ratios to find and to fd -j 16. Run as root after bench/setup.sh.
#
#   bench/share.sh [--runs N] [--delays "1000 200"] [--list PATH-TO-namfex-list] [--build DIR]
#                  [--before PATH-TO-AN-OLDER-namfex-list]
#
# Delays are in microseconds. Without --list it builds namfex-list (Release) in DIR (default
# build/bench). The backing tree is made once by bench/maketree.pl below /dev/shm (else
# $TMPDIR) and kept for later runs; the mount point is a fresh temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=3
delays="1000 200"
build=build/bench
list=
before=
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --delays) delays=$2; shift 2 ;;
    --list) list=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --before) before=$2; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

[ "$(id -u)" -eq 0 ] || { echo "mounting needs root" >&2; exit 1; }
# shellcheck source=bench/common.sh
. bench/common.sh
need_tools bfs fdfind /usr/bin/time perl pkg-config cc
pkg-config --exists fuse3 || { echo "missing libfuse3-dev: run bench/setup.sh as root" >&2; exit 1; }
[ -c /dev/fuse ] || modprobe fuse 2>/dev/null || true
[ -c /dev/fuse ] && grep -qw fuse /proc/filesystems ||
  { echo "FUSE cannot be mounted on this machine (no /dev/fuse or no fuse in the kernel)" >&2; exit 1; }
use_german_locale
prepare_lists

mkdir -p "$build"
delayfs=$(cd "$build" && pwd)/delayfs
# shellcheck disable=SC2046
cc -O2 -Wall -Wextra -o "$delayfs" bench/share/delayfs.c $(pkg-config --cflags --libs fuse3)

tree=$(bench_tree share 100000 6251)

mnt=$(mktemp -d)
out=$(mktemp -d)
fs_pid=
unmount() {
  if [ -n "$fs_pid" ]; then
    kill "$fs_pid" 2>/dev/null || true
    wait "$fs_pid" 2>/dev/null || true
    fs_pid=
  fi
  mountpoint -q "$mnt" && umount "$mnt" 2>/dev/null || true
}
cleanup() {
  unmount
  rmdir "$mnt" 2>/dev/null || true
  rm -rf "$out"
}
trap cleanup EXIT

# A fresh mount: the kernel keeps nothing of the run before.
mount_share() {
  unmount
  "$delayfs" "$tree" "$mnt" "$1" -f -o ro,default_permissions,max_threads=256 2>/dev/null &
  fs_pid=$!
  for _ in $(seq 100); do
    mountpoint -q "$mnt" && return 0
    sleep 0.05
  done
  echo "the share did not mount" >&2
  exit 1
}


names=("find" "bfs" "fd" "fd -j 16" "namfex unsorted full paths" "namfex defaults (sorted names)"
       "namfex sorted full paths" "find -printf size, modified" "namfex --columns size,modified"
       "before: unsorted full paths" "before: defaults" "before: sorted full paths")
cmds=(
  "exec find '$mnt'"
  "exec bfs '$mnt'"
  "exec fdfind . '$mnt'"
  "exec fdfind -j 16 . '$mnt'"
  "exec '$list' --options 10100011000110 '$mnt'"
  "exec '$list' --options 01010101000110 '$mnt'"
  "exec '$list' --options 01100101000110 '$mnt'"
  # The columns, against find's and against the list without them (unsorted full paths).
  "exec find '$mnt' -printf '%p\t%s\t%TY-%Tm-%Td %TH:%TM:%.2TS\n'"
  "exec '$list' --options 10100011000110 --columns size,modified '$mnt'"
)
if [ -n "$before" ]; then
  cmds+=("exec '$before' --options 10100011000110 '$mnt'"
         "exec '$before' --options 01010101000110 '$mnt'"
         "exec '$before' --options 01100101000110 '$mnt'")
fi

echo "namfex-list: $list${before:+ (before: $before)}"
echo "share: $tree through FUSE, a fresh mount for every run; $runs runs each; $(nproc) cores"
for delay in $delays; do
  rm -f "$out"/*
  for _ in $(seq "$runs"); do
    for i in "${!cmds[@]}"; do
      mount_share "$delay"
      /usr/bin/time -f '%e %U %S %M' -o "$out/t" env LC_ALL=$locale sh -c "${cmds[$i]} >/dev/null" ||
        { echo "failed: ${cmds[$i]}" >&2; exit 1; }
      cat "$out/t" >>"$out/$i"
    done
  done
  unmount
  find_wall=$(awk '{print $1}' "$out/0" | median)
  fd16_wall=$(awk '{print $1}' "$out/3" | median)
  printf '\n%s ms per request\n' "$(calc "$delay / 1000")"
  printf '%-32s %9s %8s %10s %9s %9s\n' "command" "wall s" "x find" "x fd -j16" "cpu s" "peak MB"
  for i in "${!cmds[@]}"; do
    wall=$(awk '{print $1}' "$out/$i" | median)
    cpu=$(awk '{print $2 + $3}' "$out/$i" | median)
    peak=$(awk '{print $4}' "$out/$i" | median)
    printf '%-32s %9.2f %8.3f %10.3f %9.2f %9.1f\n' "${names[$i]}" "$wall" "$(calc "$wall / $find_wall")" \
      "$(calc "$wall / $fd16_wall")" "$cpu" "$(calc "$peak / 1024")"
  done
done
echo
echo "wall, cpu (user + system) and peak memory are medians."
