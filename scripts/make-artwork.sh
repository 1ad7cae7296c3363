#!/usr/bin/env bash
# Draws the program's artwork with ImageMagick and writes it into res/:
#   quorvin.ico  program icon, one 32 x 32 image with alpha (32 bits per pixel)
#   logo.bmp     logo of the main window, 150 x 47, 24 bits per pixel, white ground;
#                its drawing keeps to the left 128 columns, since the window shows the
#                picture at its own size from a corner close to its right edge
# The results are committed; run this only to change the artwork.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

# The mark: a teal rounded square holding a white ring with a tail (a "Q").
mark() {  # size output
  local s=$1 r=$(( $1 / 5 ))
  convert -size "${s}x${s}" xc:none \
    -fill '#0f7c86' -draw "roundrectangle 0,0 $((s - 1)),$((s - 1)) $r,$r" \
    -stroke white -strokewidth $(( s / 9 + 1 )) -fill none \
    -draw "circle $((s / 2)),$((s / 2 - s / 20)) $((s / 2)),$((s / 5))" \
    -draw "line $((s * 19 / 32)),$((s * 19 / 32)) $((s * 25 / 32)),$((s * 26 / 32))" \
    "$2"
}

mark 128 "$work/mark128.png"
convert "$work/mark128.png" -resize 32x32 -define icon:auto-resize=32 "$root/res/quorvin.ico"

mark 36 "$work/mark36.png"
convert -size 150x47 xc:white \
  "$work/mark36.png" -geometry +3+5 -composite \
  -font "$font" -pointsize 16 -fill '#0f4f58' -annotate +44+29 'Quorvin' \
  -fill '#0f7c86' -draw 'rectangle 44,34 122,35' \
  -alpha off -type truecolor "BMP3:$root/res/logo.bmp"
