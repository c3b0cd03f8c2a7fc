#!/usr/bin/env bash
# What the progress window costs a drop, and how fast a drop stops when it is cancelled: one
# window drop of a tree with and without progress reporting, in pairs that take turns in one
# process, then drops cancelled while collecting, sorting and placing. Runs on its own Xvfb (the drop places
# its list on the X clipboard), which it stops again.
#
#   bench/progress.sh [--runs N] [--options TEXT] [--build DIR] TREE
#
# Needs a build with -DNAMFEX_BENCH=ON (default build/test) and a tree, e.g. one made by
# bench/maketree.pl TREE 1000000 60000 4013.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=7
options=01010101000110 # the defaults: sorted names of files, sub-folders walked
build=build/test
while [ $# -gt 1 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --options) options=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
tree=${1:?usage: bench/progress.sh [--runs N] [--options TEXT] [--build DIR] TREE}
drop=$build/bench/namfex_window_drop
[ -x "$drop" ] || { echo "missing $drop: configure with -DNAMFEX_BENCH=ON and build namfex_window_drop" >&2; exit 1; }

runtime=$(mktemp -d)
export XDG_RUNTIME_DIR=$runtime
fifo=$runtime/display
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$runtime"' EXIT
read -r display <"$fifo"
export DISPLAY=:$display
unset QT_QPA_PLATFORM

"$drop" "$options" "$tree" 2>/dev/null || true # warms the caches
"$drop" --pairs "$runs" "$options" "$tree"

for at in "collecting 300" "collecting 1500" "sorting 100" "sorting 400" "placing 0"; do
  read -r phase after <<<"$at"
  "$drop" --progress --cancel-in "$phase" --cancel-after "$after" "$options" "$tree" 2>&1 | sed 's/^/cancel: /'
done
