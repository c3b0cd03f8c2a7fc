#!/bin/sh
# make-artwork.sh - regenerates the PNG and WAV files of Namfex! from their
# sources in this folder.  The generated files are kept in the repository,
# so building the program does not need any of the tools used here.
#
# Tools: rsvg-convert (Debian: librsvg2-bin), convert/identify (ImageMagick), sox.
#
# Usage:  sh make-artwork.sh           regenerate everything
#         sh make-artwork.sh --check   only check the generated files
#
# Sources -> results:
#   namfex.svg          -> icons/hicolor/NxN/apps/namfex.png (24 ... 256),
#                          hilfe/namfex.png
#   namfex-16.svg       -> icons/hicolor/16x16/apps/namfex.png (pixel-tuned small variant)
#   those PNGs          -> namfex.ico (the Windows program's icon: 16 ... 256, PNG entries)
#   banner_about.svg    -> banner_about.png    (126 x 601)
#   banner_options.svg  -> banner_options.png  (177 x 33)
#   hand.xpm            -> hand.png            (32 x 32 mouse cursor)
#   synthesized by sox  -> drop.WAV            (16-bit PCM, mono, 22050 Hz)
#
# Mouse cursor hand.png: hot spot x = 11, y = 1 (tip of the index finger).

set -eu
cd "$(dirname "$0")"

SIZES="16 24 32 48 64 128 256"

check() {
    failed=0
    fail() { echo "FEHLER: $*" >&2; failed=1; }

    expect_png() { # file width height
        if [ ! -f "$1" ]; then fail "$1 fehlt"; return; fi
        got=$(identify -format '%m %w %h' "$1" 2>/dev/null || echo "?")
        [ "$got" = "PNG $2 $3" ] || fail "$1: erwartet PNG $2 $3, gefunden $got"
    }
    expect_transparent_corner() { # file
        [ -f "$1" ] || return 0
        a=$(convert "$1" -format '%[fx:p{0,0}.a]' info: 2>/dev/null || echo "?")
        [ "$a" = "0" ] || fail "$1: linke obere Ecke ist nicht durchsichtig (alpha=$a)"
    }

    for s in $SIZES; do
        f=icons/hicolor/${s}x${s}/apps/namfex.png
        expect_png "$f" "$s" "$s"
        expect_transparent_corner "$f"
    done
    expect_png hilfe/namfex.png 48 48
    [ -f namfex.ico ] || fail "namfex.ico fehlt"
    expect_png banner_about.png 126 601
    expect_png banner_options.png 177 33
    expect_png hand.png 32 32
    expect_transparent_corner hand.png
    if [ -f hand.png ]; then
        colours=$(convert hand.png -alpha off -unique-colors -format '%k' info: 2>/dev/null || echo "?")
        [ "$colours" = "2" ] || fail "hand.png: erwartet 2 Farben, gefunden $colours"
        hot=$(convert hand.png -format '%[pixel:p{11,1}]' info: 2>/dev/null || echo "?")
        case "$hot" in
            *"(0,0,0,1)"|*"(0,0,0)"|black) ;;
            *) fail "hand.png: am Hotspot (11,1) liegt kein schwarzer Punkt ($hot)";;
        esac
    fi

    if [ ! -f drop.WAV ]; then
        fail "drop.WAV fehlt"
    else
        info=$(soxi -t drop.WAV 2>/dev/null)/$(soxi -r drop.WAV 2>/dev/null)/$(soxi -c drop.WAV 2>/dev/null)/$(soxi -b drop.WAV 2>/dev/null)/$(soxi -e drop.WAV 2>/dev/null)
        [ "$info" = "wav/22050/1/16/Signed Integer PCM" ] || fail "drop.WAV: falsches Format ($info)"
        file drop.WAV | grep -q 'RIFF (little-endian) data, WAVE audio, Microsoft PCM' \
            || fail "drop.WAV: kein RIFF-WAVE-PCM laut file"
        len=$(soxi -D drop.WAV 2>/dev/null || echo 0)
        awk -v l="$len" 'BEGIN { exit !(l >= 0.3 && l <= 0.5) }' || fail "drop.WAV: Länge $len s"
        bytes=$(wc -c < drop.WAV)
        [ "$bytes" -lt 30720 ] || fail "drop.WAV: $bytes Bytes, zu groß"
    fi

    if [ "$failed" -ne 0 ]; then
        echo "Prüfung fehlgeschlagen." >&2
        return 1
    fi
    echo "Alle erzeugten Dateien sind in Ordnung."
}

if [ "${1:-}" = "--check" ]; then
    check
    exit $?
fi

# --- program icon --------------------------------------------------------
for s in $SIZES; do
    src=namfex.svg
    [ "$s" = 16 ] && src=namfex-16.svg
    mkdir -p "icons/hicolor/${s}x${s}/apps"
    rsvg-convert -w "$s" -h "$s" "$src" -o "icons/hicolor/${s}x${s}/apps/namfex.png"
done
mkdir -p hilfe
cp icons/hicolor/48x48/apps/namfex.png hilfe/namfex.png

# An icon file holds a directory of its images; each image here is one of the PNGs as it is.
python3 - $SIZES <<'PY'
import struct, sys
sizes = [int(s) for s in sys.argv[1:]]
images = [open(f"icons/hicolor/{s}x{s}/apps/namfex.png", "rb").read() for s in sizes]
offset = 6 + 16 * len(images)
directory = b""
for size, data in zip(sizes, images):
    side = 0 if size >= 256 else size  # 0 stands for 256
    directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
with open("namfex.ico", "wb") as ico:
    ico.write(struct.pack("<HHH", 0, 1, len(images)) + directory + b"".join(images))
PY

# --- banners -------------------------------------------------------------
rsvg-convert -w 126 -h 601 banner_about.svg -o banner_about.png
rsvg-convert -w 177 -h 33 banner_options.svg -o banner_options.png

# --- mouse cursor (hot spot x = 11, y = 1) -------------------------------
convert hand.xpm -strip PNG32:hand.png

# --- drop sound: two soft sine tones, A5 then E6, overlapping -------------
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sox -V1 -D -n -r 22050 -c 1 -b 16 "$tmp/low.wav"  synth 0.15 sine 880     fade h 0.012 0.15 0.11
sox -V1 -D -n -r 22050 -c 1 -b 16 "$tmp/high.wav" synth 0.30 sine 1318.51 fade h 0.012 0.30 0.26
sox -V1 -D -n -r 22050 -c 1 -b 16 "$tmp/gap.wav"  trim 0 0.09
sox -V1 -D "$tmp/gap.wav" "$tmp/high.wav" "$tmp/late.wav"
sox -V1 -D -m "$tmp/low.wav" "$tmp/late.wav" -r 22050 -c 1 -b 16 -e signed-integer drop.WAV gain -n -8

check
