#!/usr/bin/env bash
# The Windows installer under Wine, in a new Wine folder of its own: "setup.exe /S" installs the
# program folder (the same files as the portable folder, and the uninstaller), the Start-menu and
# "Senden an" links to namfex.exe and the uninstall entry; the installed namfex-list.exe runs from
# that folder alone; "Uninstall.exe /S" removes all of it and leaves the user's settings.
#   installer_wine_test.sh SETUP_EXE PROGRAM_FOLDER VERSION
# PROGRAM_FOLDER is the portable folder the installer was made from.
set -uo pipefail
# shellcheck source=winepaths.sh
source "$(dirname "$0")/winepaths.sh"
setup=$(realpath "$1")
portable=$(realpath "$2")
version=$3

work=$(mktemp -d)
export WINEPREFIX=$work/wine WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The installed programs must find every DLL in their own folder.
unset WINEPATH
mkdir "$WINEPREFIX"
# A Wine server of its own, which ends 30 s after its last program: a test killed midway (a ctest
# timeout, which leaves the EXIT trap out) leaves none running.
wineserver -p30
trap 'wineserver -k; rm -rf "$work"' EXIT
wine wineboot --init >/dev/null 2>&1

failed=0
ok() { echo "ok: $1"; }
fail() {
  echo "FAILED: $1"
  failed=1
}
# The Linux path of one of the Windows user's folders (APPDATA, LOCALAPPDATA).
user_folder() { winepath -u "$(wine cmd /c echo "%$1%" | tr -d '\r')"; }

settings='HKCU\Software\Quorvel Software\Namfex!'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Namfex!'
program=$(user_folder LOCALAPPDATA)/Programs/Namfex!
program_windows=$(winepath -w "$program" | tr -d '\r')
roaming=$(user_folder APPDATA)
links=("$roaming/Microsoft/Windows/Start Menu/Programs/Namfex!.lnk" "$roaming/Microsoft/Windows/SendTo/Namfex!.lnk")

# A setting of the program, there before the installation: the uninstaller leaves it.
wine reg add "$settings" /v Probe /t REG_SZ /d behalten /f >/dev/null 2>&1

if wine "$setup" /S; then ok "setup.exe /S"; else fail "setup.exe /S ended with status $?"; fi

for file in namfex.exe namfex-list.exe Qt6Core.dll Qt6Widgets.dll platforms/qwindows.dll libstdc++-6.dll drop.WAV \
  hilfe/index.html translations/qtbase_de.qm Uninstall.exe; do
  [ -f "$program/$file" ] || fail "not installed: $file"
done
# The installed folder is the portable folder, file for file, and the uninstaller.
if differences=$(diff -r -x Uninstall.exe "$portable" "$program" 2>&1); then
  ok "the program folder holds the portable folder's $(find "$portable" -type f | wc -l) files"
else
  fail "the program folder differs from the portable folder:"
  echo "$differences" | head -20
fi

# A link keeps its target's full path (in the local code page).
for link in "${links[@]}"; do
  if [ ! -f "$link" ]; then
    fail "no link: $link"
  elif strings "$link" | grep -qxF "$program_windows\\namfex.exe"; then
    ok "link to namfex.exe: ${link#"$roaming"/}"
  else
    fail "the link does not lead to $program_windows\\namfex.exe: $link"
  fi
done

# The uninstall entry, each value as the installed programs' list reads it.
entries=(
  "DisplayName=Namfex!"
  "DisplayVersion=$version"
  "Publisher=Quorvel Software"
  "UninstallString=\"$program_windows\\Uninstall.exe\""
  "QuietUninstallString=\"$program_windows\\Uninstall.exe\" /S"
  "InstallLocation=$program_windows"
  "DisplayIcon=$program_windows\\namfex.exe"
  "EstimatedSize=0x$(printf '%x' "$(du -sk "$portable" | cut -f1)")"
  "NoModify=0x1"
  "NoRepair=0x1"
)
for entry in "${entries[@]}"; do
  name=${entry%%=*}
  want=${entry#*=}
  got=$(reg_value "$uninstall_key" "$name")
  if [ "$got" = "$want" ]; then ok "uninstall entry $name"; else fail "uninstall entry $name is '$got', not '$want'"; fi
done

# The installed namfex-list, started from another folder, on a small tree of drive Z:.
mkdir -p "$work/baum/unter"
printf 'a' >"$work/baum/b.txt"
printf 'b' >"$work/baum/unter/a.txt"
(cd "$work" && wine "$program/namfex-list.exe" --no-path --files --sort "$(windows_path "$work/baum")" >"$work/listed")
status=$?
if [ "$status" -eq 0 ] && cmp -s "$work/listed" <(printf 'a.txt\r\nb.txt\r\n'); then
  ok "the installed namfex-list.exe lists"
else
  fail "the installed namfex-list.exe ended with status $status (a DLL missing?) and listed: $(od -c "$work/listed")"
fi

# An entry the program made for a preset goes with it; another program's stays.
sendto="$roaming/Microsoft/Windows/SendTo"
cp "$sendto/Namfex!.lnk" "$sendto/Namfex! (Vorlage Test).lnk"
cp "$sendto/Namfex!.lnk" "$sendto/Andere.lnk"

# The uninstaller copies itself out of the folder and returns while the copy works. The test runs
# such a copy itself, told the folder with _?=, so that Wine waits for it.
mkdir "$work/uninstaller"
cp "$program/Uninstall.exe" "$work/uninstaller/"
if wine "$work/uninstaller/Uninstall.exe" /S "_?=$program_windows"; then
  ok "Uninstall.exe /S"
else
  fail "Uninstall.exe /S ended with status $?"
fi
if [ -e "$program" ]; then
  fail "the program folder is still there, with: $(cd "$program" && find . -mindepth 1 | head -5 | tr '\n' ' ')"
else
  ok "the program folder is removed"
fi
left=0
for link in "${links[@]}"; do
  [ ! -e "$link" ] || { fail "the link is still there: $link"; left=1; }
done
[ ! -e "$sendto/Namfex! (Vorlage Test).lnk" ] || { fail "a preset's entry is still there"; left=1; }
[ "$left" -eq 1 ] || ok "the links are removed, the presets' entries too"
if [ -e "$sendto/Andere.lnk" ]; then ok "another program's entry stays"; else fail "another program's entry is gone"; fi
if wine reg query "$uninstall_key" >/dev/null 2>&1; then
  fail "the uninstall entry is still there"
else
  ok "the uninstall entry is removed"
fi
if [ "$(reg_value "$settings" Probe)" = behalten ]; then
  ok "the settings stay"
else
  fail "the settings are gone"
fi
exit "$failed"
