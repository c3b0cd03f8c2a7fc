#!/usr/bin/env bash
# The window program for Windows under Wine, on an X server of its own with a window manager:
#   a. it starts with its start hint (a screenshot of it is saved);
#   b. a real X drag of a tree from a Linux program onto its picture puts on the Windows clipboard,
#      byte for byte, the list the Linux namfex-list gives for the same items and stored options,
#      with the drive in front of every path and "\" for "/";
#   c. a second start with a path hands it over to the running window (no second window), which
#      puts that path's list on the clipboard, in the shape stored at that moment;
#   d. what is changed in the window (the start hint switched off) is stored in the registry, and
#      so is the window's place when it ends;
#   e. after "Ende" the clipboard still holds the last list;
#   f. namfex-list --copy puts its list on the clipboard, as namfex-list writes it.
#   window_wine_test.sh NAMFEX_EXE CLIPBOARDTEXT_EXE LINUX_NAMFEX_LIST LINUX_DRAGSOURCE VERSION OUTPUT_DIR [RUNNER...]
# RUNNER is the command that runs a Windows program here (default: wine); Wine's folder comes
# from the environment (WINEPREFIX). VERSION is the program's version, the mark of a hint switched
# off. The screenshot goes to OUTPUT_DIR. Exit status 77 when a tool of the X desktop is missing.
set -uo pipefail
namfex=$1 clipboardtext=$2 linux_list=$3 dragsource=$4 version=$5 output=$6
shift 6
runner=("$@")
[ ${#runner[@]} -gt 0 ] || runner=(wine)
# shellcheck source=winepaths.sh
source "$(dirname "$0")/winepaths.sh"

for tool in Xvfb openbox xdotool xprop import; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is missing (scripts/install-deps.sh --with-windows)"
    exit 77
  fi
done

work=$(mktemp -d)
# The processes this test started, stopped at its end by their ids, the last first. Windows
# programs run through RUNNER in a process group of their own, stopped as a group.
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill -- "${pids[i]}" 2>/dev/null
    wait "${pids[i]#-}" 2>/dev/null
  done
  chmod -R u+w "$work"
  rm -rf "$work"
}
trap cleanup EXIT
# Takes ID off the list of processes to stop, once it has ended.
forget() {
  local kept=() id
  for id in "${pids[@]}"; do
    [ "$id" = "$1" ] || kept+=("$id")
  done
  pids=("${kept[@]}")
}

# Fails the test; the screen as it is then goes to OUTPUT_DIR.
die() {
  echo "FAILED: $*"
  [ -z "${DISPLAY:-}" ] || import -window root "$output/namfex_window_wine_failure.png"
  exit 1
}

# Repeats a command until it succeeds; false when it has not after 20 seconds.
wait_for() {
  local tries=100
  until "$@"; do
    ((--tries > 0)) || return 1
    sleep 0.2
  done
}

windows() { "${runner[@]}" "$@"; }

# The X windows titled exactly TITLE, one id a line.
x_windows() { xdotool search --name "^$1\$" 2>/dev/null; }
# Whether the window ID is gone.
gone() { ! x_windows 'Namfex!' | grep -qx "$1"; }
# Whether the process ID has ended.
ended() { ! kill -0 "$1" 2>/dev/null; }

# --- The X desktop: Xvfb on a free display, openbox managing it.
# The server reports its display number on a line once it takes clients; it does not reset when
# its last client leaves, which would drop the next one connecting then.
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
reported() { [ -s "$work/display" ] && [ -z "$(tail -c 1 "$work/display")" ]; }
wait_for reported || die "Xvfb did not report its display: $(cat "$work/xvfb.log")"
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY
wait_for xprop -root >/dev/null 2>&1 || die "the X server on $DISPLAY takes no clients"
managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# Now and then openbox runs without ever taking the screen; it is then started again.
for attempt in 1 2 3; do
  openbox --sm-disable >>"$work/openbox.log" 2>&1 &
  manager=$!
  if wait_for managed; then
    pids+=("$manager")
    break
  fi
  echo "openbox did not take the screen, started again: $(cat "$work/openbox.log")"
  kill "$manager" 2>/dev/null
  wait "$manager" 2>/dev/null
  [ "$attempt" -lt 3 ] || die "openbox does not manage the screen: $(cat "$work/openbox.log")"
done

# --- The tree, the stored options, and the list namfex-list for Linux gives for them.
root=$work/tree
mkdir -p "$root/Fotos äö/Urlaub 2024"
printf 'ab' >"$root/Fotos äö/a.txt"
printf 'abcdef' >"$root/Fotos äö/Urlaub 2024/b 10.jpg"
# Wine shows a name with a leading dot as a hidden file, and one without write permission as
# read-only: both are listed like the others.
printf 'geheim' >"$root/Fotos äö/.verborgen"
printf 'fest' >"$root/Fotos äö/schreibgeschützt.txt"
chmod a-w "$root/Fotos äö/schreibgeschützt.txt"
printf 'x' >"$root/Übersicht.txt"
dragged=("$root/Fotos äö" "$root/Übersicht.txt")

# Sorted, full paths, files and folders, sub-folders walked, names with a leading dot taken.
options=01100011000110
export LC_ALL=C.UTF-8 XDG_CONFIG_HOME=$work/config
# The Linux list of PATH... with the stored options and the further switches given before them.
linux_list_of() { "$linux_list" --options "$options" --hidden "$@" | to_windows_paths "$root"; }
linux_list_of "${dragged[@]}" >"$work/dropped.expected"
if [ "$(grep -c $'\r$' "$work/dropped.expected")" -ne 7 ] || ! grep -q 'verborgen' "$work/dropped.expected"; then
  die "the Linux list is not as the tree says: $(cat "$work/dropped.expected")"
fi

key='HKCU\Software\Quorvel Software\Namfex!'
# The stored value NAME of the program, empty when there is none.
stored() { reg_value "$key" "$1"; }
stored_is() { [ "$(stored "$1")" = "$2" ]; }
windows reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null ||
  die "Wine's Windows version cannot be set"
# Wine has no Arial, the font of the options dialog; Liberation Sans has its measures, so that the
# dialog shows as it does on Windows.
windows reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /d 'Liberation Sans' /f >/dev/null ||
  die "Wine's font replacements cannot be set"
windows reg delete "$key" /f >/dev/null 2>&1
[ -z "$(stored Options)" ] || die "the program's registry key is still there"
for value in "Options $options" "ListHidden 1"; do
  windows reg add "$key" /v "${value% *}" /d "${value#* }" /f >/dev/null || die "the options cannot be stored"
done

# The Windows clipboard's text equals FILE, byte for byte.
clipboard_is() { cmp -s "$1" <(windows "$clipboardtext"); }
# Says how the clipboard's text differs from FILE.
clipboard_differs() {
  echo "FAILED: $2: the clipboard's text is not the list expected"
  diff <(od -c "$1") <(windows "$clipboardtext" | od -c) | head -20
  failed=1
}

# The clipboard holds an "HTML Format" whose header's offsets lead to the document, its end, and the
# table between the marks of the part to paste.
html_well_formed() {
  local html=$work/clipboard.html start end from to
  windows "$clipboardtext" --html >"$html" || return 1
  offset() { tr -d '\r' <"$html" | sed -n "s/^$1:0*\([0-9]\)/\1/p"; }
  start=$(offset StartHTML) end=$(offset EndHTML) from=$(offset StartFragment) to=$(offset EndFragment)
  [ -n "$start" ] && [ -n "$end" ] && [ -n "$from" ] && [ -n "$to" ] || return 1
  bytes() { tail -c +$(($1 + 1)) "$html" | head -c $(($2 - $1)); }
  [ "$(bytes "$start" $((start + 6)))" = "<html>" ] && [ "$(wc -c <"$html")" -eq "$end" ] &&
    [ "$(bytes $((from - 20)) "$from")" = "<!--StartFragment-->" ] &&
    [[ $(bytes "$from" "$to") == "<table>"*"</table>" ]]
}

# The windows titled "Namfex!" besides the main window: hints and message boxes.
dialogs() { x_windows 'Namfex!' | grep -vx "$main"; }
# Closes the one hint shown with Enter; false when there is none or it stays.
close_hint() {
  local hint
  wait_for dialogs >/dev/null || return 1
  hint=$(dialogs | head -n 1)
  xdotool windowactivate --sync "$hint" key --clearmodifiers Return
  wait_for gone "$hint"
}

# Drags PATH... from the Linux drag source onto the window's picture; prints what the window
# took ("copy", "move", "link", "none"), nothing when the drag did not happen. Each step waits for
# the one before it to have taken effect: the source is shown before the button goes down on it,
# the drag has begun before the pointer leaves it, and the button is released once the window
# has answered a position by taking the drop (or after a number of moves over the picture).
drag() {
  local log=$work/drag.log source move
  env -u QT_QPA_PLATFORM "$dragsource" --at 400,300 "$@" >"$log" 2>&1 &
  pids+=($!)
  said() { grep -qx "$1" "$log"; }
  wait_for said ready || return
  source=$(x_windows namfex-dragsource | head -n 1)
  xdotool mousemove --window "$source" 60 60 mousedown 1
  wait_for said pressed || return
  xdotool mousemove_relative -- -20 -20 mousemove_relative -- -60 -40 mousemove_relative -- -80 -60 \
    mousemove --window "$main" 10 20 mousemove --window "$main" 25 35
  for ((move = 0; move < 8; move++)); do
    said accepted && break
    xdotool mousemove --window "$main" $((picture_x + move % 2)) "$picture_y"
    sleep 0.3
  done
  xdotool mouseup 1
  wait_for grep -qxE 'copy|move|link|none' "$log" || return
  grep -xE 'copy|move|link|none' "$log" | tail -n 1
}
# The picture in the window.
picture_x=32 picture_y=42

failed=0

# --- a. The start hint in front of the main window.
setsid "${runner[@]}" "$namfex" >"$work/namfex.log" 2>&1 &
namfex_pid=$!
pids+=("-$namfex_pid")
two_windows() { [ "$(x_windows 'Namfex!' | wc -l)" -eq 2 ]; }
wait_for two_windows || die "not two windows titled Namfex! (the window and its start hint): $(x_windows 'Namfex!')"
# The hint is the wider one: its lines of text beside the window's column of buttons.
width() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'; }
read -r hint main <<<"$(x_windows 'Namfex!' | tr '\n' ' ')"
[ "$(width "$hint")" -gt "$(width "$main")" ] || read -r main hint <<<"$hint $main"
# Drawn a moment after it is shown.
sleep 1
import -window root "$output/namfex_window_wine_start.png" || die "no screenshot of the start hint"
echo "ok: the window shows its start hint (screenshot: $output/namfex_window_wine_start.png)"

# --- d. The start hint switched off with its check box and closed with OK, by their access keys
# (Enter presses OK only while OK holds the focus): stored as this version.
xdotool windowactivate --sync "$hint" key --clearmodifiers alt+h alt+o
wait_for gone "$hint" || die "the start hint did not close"
if wait_for stored_is _SID100 "$version"; then
  echo "ok: the start hint switched off is stored"
else
  echo "FAILED: the start hint switched off is stored as \"$(stored _SID100)\", not \"$version\""
  failed=1
fi

# --- b. A real X drag of the tree onto the picture.
if [ "$(drag "${dragged[@]}")" != copy ]; then
  die "the drop was not taken: $(cat "$work/drag.log")"
fi
if wait_for clipboard_is "$work/dropped.expected"; then
  echo "ok: the dropped tree's list is on the clipboard"
else
  clipboard_differs "$work/dropped.expected" "the dropped tree"
fi
close_hint || die "no hint after the drop"

# --- c. A second start hands its path over to the running window, whose next list has the shape
# stored by then: with a size column and LF after every line (as it is: no CR put before it),
# also offered as an HTML table.
handed="$root/Fotos äö/Urlaub 2024"
linux_list_of --columns size --lf "$handed" >"$work/handed.expected"
for value in "ListColumns size" "ListLineFeed 1"; do
  windows reg add "$key" /v "${value% *}" /d "${value#* }" /f >/dev/null || die "the list's shape cannot be stored"
done
# Ends at once when it has handed over; a start that opened its own window is stopped.
timeout -k 5 60 "${runner[@]}" "$namfex" "$(windows_path "$handed")" >"$work/second.log" 2>&1
status=$?
[ "$status" -eq 0 ] || die "the second start gave status $status: $(cat "$work/second.log")"
if ! wait_for clipboard_is "$work/handed.expected"; then
  clipboard_differs "$work/handed.expected" "the handed-over path"
elif ! html_well_formed; then
  echo "FAILED: no well-formed HTML table on the clipboard beside the list: $(windows "$clipboardtext" --formats)"
  failed=1
else
  echo "ok: the handed-over path's list is on the clipboard, with its HTML table"
fi
close_hint || die "no hint after the hand-over"
[ "$(x_windows 'Namfex!')" = "$main" ] || die "other windows than the first one: $(x_windows 'Namfex!')"

# --- e. "Ende": the program ends, the list stays on the clipboard, the window's place is stored.
xdotool windowactivate --sync "$main" key --clearmodifiers alt+e
wait_for ended "$namfex_pid" || die "the program did not end after Alt+E"
wait "$namfex_pid"
status=$?
forget "-$namfex_pid"
[ "$status" -eq 0 ] || die "the program ended with status $status: $(cat "$work/namfex.log")"
if clipboard_is "$work/handed.expected"; then
  echo "ok: the list stays on the clipboard after the program has ended"
else
  clipboard_differs "$work/handed.expected" "after the end"
fi
if [[ $(stored _Left) =~ ^[0-9]+$ && $(stored _Top) =~ ^[0-9]+$ ]]; then
  echo "ok: the window's place is stored"
else
  echo "FAILED: the window's place is not stored: _Left \"$(stored _Left)\", _Top \"$(stored _Top)\""
  failed=1
fi
# --- f. namfex-list --copy puts its list on the clipboard itself, as it is, with its table.
list_exe=$(dirname "$namfex")/namfex-list.exe
copied=("$(windows_path "$root/Übersicht.txt")" "$(windows_path "$root/Fotos äö")")
(cd "$work" && windows "$list_exe" --options "$options" --lf --columns modified "${copied[@]}") >"$work/copied.expected"
if ! (cd "$work" && windows "$list_exe" --options "$options" --lf --columns modified --copy "${copied[@]}") \
  >"$work/copy.log" 2>&1; then
  echo "FAILED: namfex-list --copy: $(cat "$work/copy.log")"
  failed=1
elif ! clipboard_is "$work/copied.expected"; then
  clipboard_differs "$work/copied.expected" "namfex-list --copy"
elif ! html_well_formed; then
  echo "FAILED: namfex-list --copy put no well-formed HTML table beside the list"
  failed=1
else
  echo "ok: namfex-list --copy puts its list and table on the clipboard"
fi
exit "$failed"
