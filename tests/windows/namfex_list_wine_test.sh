#!/usr/bin/env bash
# namfex-list built for Windows, run under Wine on a small tree of this machine (Wine's drive Z:
# is the root of the Linux file system), against namfex-list built for Linux on the same tree:
# the lists are the same with the drive in front of every full path and "\" for "/" (/tmp/a/b
# is Z:\tmp\a\b), byte for byte. Without a sort the order is the file system's, so those lists are compared as
# sets of lines.
#   namfex_list_wine_test.sh WINDOWS_NAMFEX_LIST_EXE LINUX_NAMFEX_LIST [RUNNER...]
# RUNNER is the command that runs a Windows program here (default: wine); Wine's folder comes
# from the environment.
set -uo pipefail
windows_list=$1
linux_list=$2
shift 2
runner=("$@")
[ ${#runner[@]} -gt 0 ] || runner=(wine)
# shellcheck source=winepaths.sh
source "$(dirname "$0")/winepaths.sh"

root=$(mktemp -d)
trap 'chmod -R u+w "$root"; rm -rf "$root"' EXIT
mkdir -p "$root/Fotos äö/Urlaub 2024" "$root/Fotos äö/leer"
printf 'ab' >"$root/Fotos äö/a.txt"
printf 'x' >"$root/Fotos äö/Übersicht.txt"
printf 'abcdef' >"$root/Fotos äö/Urlaub 2024/b 10.jpg"
printf '' >"$root/Fotos äö/Urlaub 2024/b 9.jpg"
# Wine shows a name with a leading dot as a hidden file, and a file without write permission
# as read-only; both are listed like the others.
printf 'geheim' >"$root/Fotos äö/.verborgen"
printf 'fest' >"$root/Fotos äö/schreibgeschützt.txt"
chmod a-w "$root/Fotos äö/schreibgeschützt.txt"

# Wine reads the arguments' bytes in the encoding of the locale: UTF-8, as the names are.
export LC_ALL=C.UTF-8
# The Linux settings of namfex-list and Wine's registry are both empty: only the options count.
export XDG_CONFIG_HOME=$root/config
cases=(
  "--full-path --all --sort"
  "--full-path --files --sort"
  "--full-path --dirs --sort"
  "--no-path --all --sort"
  "--full-path --all --sort --hidden"
  "--full-path --all --sort --natural --dirs-first"
  "--all --sort --relative"
  "--full-path --all --sort --columns size,modified"
  "--full-path --all --sort --tree"
  "--full-path --all --no-sort"
  "--no-path --files --no-sort --hidden"
)
failed=0
for options in "${cases[@]}"; do
  # shellcheck disable=SC2086 # the options are words
  expected=$("$linux_list" $options "$root/Fotos äö" | to_windows_paths "$root")
  # shellcheck disable=SC2086
  actual=$("${runner[@]}" "$windows_list" $options "$(windows_path "$root/Fotos äö")")
  # Every case lists something; with --hidden the hidden file, without it not.
  [[ $options == *--hidden* ]] && want=1 || want=0
  if [ -z "$expected" ] || [ "$(grep -c verborgen <<<"$expected")" -ne "$want" ]; then
    echo "FAILED: $options: the Linux list is not as the tree says"
    failed=1
    continue
  fi
  if [[ $options == *--no-sort* ]]; then
    expected=$(sort <<<"$expected")
    actual=$(sort <<<"$actual")
  fi
  if [ "$expected" = "$actual" ]; then
    echo "ok: $options"
  else
    echo "FAILED: $options"
    diff <(printf '%s' "$expected" | od -c) <(printf '%s' "$actual" | od -c) | head -20 || true
    failed=1
  fi
done

# In a console (Wine opens one for a program started from a terminal, with the OEM code page 437)
# a name with umlauts shows as it is, and the console has its code page as before afterwards.
# A batch file runs both in one console; its own text is ASCII, as cmd reads it in that code page.
mkdir "$root/konsole"
printf '' >"$root/konsole/Grüße.txt"
printf '@chcp\r\n@"%s" --no-path --files "%s"\r\n@chcp\r\n' "$(windows_path "$(realpath "$windows_list")")" \
  "$(windows_path "$root/konsole")" >"$root/konsole.bat"
# Wine's console writes to the terminal with cursor controls around its text.
shown=$(script -qec "$(printf '%q ' "${runner[@]}" cmd /c "$(windows_path "$root/konsole.bat")")" /dev/null </dev/null |
  sed 's/\x1b\[[0-9;?]*[A-Za-z]//g; s/\r//g' | grep -v '^$')
mapfile -t lines <<<"$shown"
if [ ${#lines[@]} -eq 3 ] && [ "${lines[1]}" = "Grüße.txt" ] && [[ ${lines[0]} == *": "[0-9]* ]] &&
  [ "${lines[0]}" = "${lines[2]}" ]; then
  echo "ok: in a console, with its code page kept (${lines[0]})"
else
  echo "FAILED: in a console the list shows as:"
  printf '%s\n' "$shown" | od -c | head -20
  failed=1
fi
exit "$failed"
