#!/usr/bin/env bash
# Makes flame_frames.png, the bonfire example's flipbook: 4 x 2 frames of 64 x 64
# pixels, a soft tongue of flame that flickers from frame to frame, white on
# black (for additive blending). Needs ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Per frame: the tongue's centre x, its top y, its half-width and a lean.
frames=("32 14 11 0" "30 12 12 -3" "33 10 10 2" "31 15 13 -1" "34 11 11 4" "30 13 12 -4" "32 9 10 1" "33 14 12 -2")
for i in "${!frames[@]}"; do
  read -r x top w lean <<<"${frames[$i]}"
  convert -size 64x64 xc:black -fill white \
    -draw "ellipse $x,44 $w,$((44 - top)) 0,360" \
    -draw "ellipse $((x + lean)),$((top + 8)) $((w / 2)),8 0,360" \
    -blur 0x5 -level 0%,85% "$work/$i.png"
done
montage "$work"/{0..7}.png -tile 4x2 -geometry 64x64+0+0 -background black -strip -depth 8 PNG24:flame_frames.png
