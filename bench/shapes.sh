#!/usr/bin/env bash
# Times the list shapes of namfex-list against the lists they are measured by, side by side in
# one run (the commands take turns, so a change in the machine's load falls on all alike):
#   - --natural against the plain sorted list (1,000,000 names);
#   - --tree against the sorted full-path list (1,000,000 files);
#   - --exclude node_modules on a tree whose node_modules folders hold 90 % of the entries,
#     against the same tree without them;
#   - --columns size,modified against find -printf with the same columns and against the list
#     without columns (1,000,000 files); on a share, bench/share.sh times them.
# Prints each command's median wall time and the ratio to its reference.
#
#   bench/shapes.sh [--runs N] [--list PATH-TO-namfex-list] [--build DIR]
#
# The trees are made once below /dev/shm (see bench/common.sh) and kept. Needs bench/setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
build=build/bench
list=
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --list) list=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

# shellcheck source=bench/common.sh
. bench/common.sh
need_tools /usr/bin/time perl
use_german_locale
prepare_lists

large=$(bench_tree large 1000000 60000)
base=$(bench_tree modules-base 100000 6000)
# The same tree with node_modules folders below nine of its folders, 900,000 entries in all.
modules=$(bench_tree modules 100000 6000)
if ! find "$modules" -mindepth 2 -maxdepth 2 -name node_modules | grep -q .; then
  echo "Adding node_modules folders to $modules ..." >&2
  # Folders with plain ASCII names: maketree.pl takes its root as given and encodes the rest.
  find "$modules" -mindepth 1 -maxdepth 1 -type d ! -name '.*' | LC_ALL=C grep -a '^[ -~]*$' | LC_ALL=C sort |
    head -9 | while read -r top; do
    perl bench/maketree.pl "$top/node_modules" 95000 5000 "$(cksum <<<"$top" | cut -d' ' -f1)"
  done
fi

# ratio NAME REFERENCE-COMMAND COMMAND: times both in turns and prints medians and their ratio.
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
ratio() {
  local name=$1 reference=$2 command=$3 round
  rm -f "$out"/r "$out"/c
  for round in $(seq 0 "$runs"); do
    for which in r c; do
      local cmd=$reference
      [ $which = c ] && cmd=$command
      /usr/bin/time -f '%e' -o "$out/t" env LC_ALL=$locale sh -c "$cmd >/dev/null" ||
        { echo "failed: $cmd" >&2; exit 1; }
      [ "$round" -gt 0 ] && cat "$out/t" >>"$out/$which"
    done
  done
  local r c
  r=$(median <"$out/r")
  c=$(median <"$out/c")
  printf '%-44s %9.2f %9.2f %7.2f\n' "$name" "$r" "$c" "$(calc "$c / $r")"
}

echo "namfex-list: $list; $runs runs each (after one warm-up), LC_ALL=$locale, $(nproc) cores"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-44s %9s %9s %7s\n' "shape (reference)" "ref s" "shape s" "ratio"
sorted="'$list' --options 01100101000110"
ratio "--natural (sorted full paths)" "exec $sorted '$large'" "exec $sorted --natural '$large'"
ratio "--tree (sorted full paths)" "exec $sorted '$large'" "exec $sorted --tree '$large'"
ratio "--exclude node_modules (tree without them)" "exec $sorted '$base'" \
  "exec $sorted --exclude node_modules '$modules'"
ratio "--columns size,modified (find -printf)" \
  "exec find '$large' -printf '%p\t%s\t%TY-%Tm-%Td %TH:%TM:%.2TS\n'" \
  "exec '$list' --options 10100011000110 --columns size,modified '$large'"
ratio "--columns size,modified (no columns)" "exec '$list' --options 10100011000110 '$large'" \
  "exec '$list' --options 10100011000110 --columns size,modified '$large'"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
