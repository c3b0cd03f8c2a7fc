#!/usr/bin/env bash
# Packs Namfex! for Windows from a cross build:
#   OUT_DIR/namfex/                         the program folder, complete: it runs where it lies
#   OUT_DIR/namfex-VERSION-portable.zip     that folder as a zip
#   OUT_DIR/namfex-VERSION-setup.exe        the installer (namfex.nsi)
#   package.sh OUT_DIR VERSION WINDOWS_PREFIX PROGRAM.exe...
# WINDOWS_PREFIX is the folder of scripts/windows-toolchain.sh: the DLLs the programs need are taken
# from its bin/, found by following the imports of every program and DLL copied. With the window
# program (namfex.exe) come the Qt plugins it loads, the Windows platform and the Windows style.
set -euo pipefail
out=$1
version=$2
prefix=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
resources=$here/../../src/resources
target=x86_64-w64-mingw32

folder=$out/namfex
rm -rf "$folder"
mkdir -p "$folder"
cp "$@" "$folder/"
# The sound, the help pages and Qt's German texts (the standard buttons, the file dialogs): the window
# program finds them beside itself, Qt's texts in translations/ below the folder of Qt6Core.dll.
cp "$resources/drop.WAV" "$folder/"
cp -r "$resources/hilfe" "$folder/"
mkdir "$folder/translations"
cp /usr/share/qt6/translations/qtbase_de.qm "$folder/translations/"
if [ -f "$folder/namfex.exe" ]; then
  for plugin in platforms/qwindows.dll styles/qwindowsvistastyle.dll; do
    mkdir -p "$folder/$(dirname "$plugin")"
    cp "$prefix/plugins/$plugin" "$folder/$plugin"
  done
fi

# The DLLs of the toolchain's bin/ that the programs and plugins import, and theirs in turn; the
# other imports are Windows' own.
imports() { "$target-objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
declare -A copied=()
mapfile -t queue < <(find "$folder" -name '*.exe' -o -name '*.dll')
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  while read -r dll; do
    key=${dll,,}
    [ -z "${copied[$key]:-}" ] || continue
    copied[$key]=1
    # Windows compares DLL names without case.
    source=$(find "$prefix/bin" -maxdepth 1 -iname "$dll" -print -quit)
    if [ -n "$source" ]; then
      cp "$source" "$folder/"
      queue+=("$folder/$(basename "$source")")
    fi
  done < <(imports "$file")
done
find "$folder" \( -name '*.exe' -o -name '*.dll' \) -exec "$target-strip" --strip-unneeded {} +

# The portable zip holds the folder itself.
zip=$out/namfex-$version-portable.zip
rm -f "$zip"
(cd "$out" && cmake -E tar cf "$zip" --format=zip namfex)

# What the installer is made with: the lists of the folder's files, to install and to remove
# exactly these, and its pictures.
inputs=$(mktemp -d)
trap 'rm -rf "$inputs"' EXIT
while read -r dir; do
  sub=${dir#.}
  echo "SetOutPath \"\$INSTDIR${sub//\//\\}\""
  find "$folder/$dir" -maxdepth 1 -type f -printf 'File "%p"\n' | sort
done < <(cd "$folder" && find . -type d | sort) >"$inputs/install.nsh"
# shellcheck disable=SC2016 # $INSTDIR is the installer's own variable
{
  (cd "$folder" && find . -type f | sort) | sed 's|^\.|Delete "$INSTDIR|'
  (cd "$folder" && find . -mindepth 1 -type d | sort -r) | sed 's|^\.|RMDir "$INSTDIR|'
} | sed 's|/|\\|g; s|$|"|' >"$inputs/uninstall.nsh"
# Its icon is the program's, in its sizes; the picture beside its first and last page shows it on
# the blue of the About window's banner.
icons=$resources/icons/hicolor
convert "$icons"/{16x16,24x24,32x32,48x48,64x64,256x256}/apps/namfex.png "$inputs/namfex.ico"
convert -size 164x314 'gradient:rgb(23,60,109)-rgb(69,148,205)' "$icons/128x128/apps/namfex.png" \
  -gravity north -geometry +0+48 -composite "BMP3:$inputs/side.bmp"

setup=$out/namfex-$version-setup.exe
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DFILES="$inputs" -DOUTFILE="$setup" \
  -DSIZE_KB="$(du -sk "$folder" | cut -f1)" "$here/namfex.nsi"

echo "Program folder: $folder ($(du -sh "$folder" | cut -f1))"
echo "Portable zip:   $zip ($(du -h "$zip" | cut -f1))"
echo "Installer:      $setup ($(du -h "$setup" | cut -f1))"
