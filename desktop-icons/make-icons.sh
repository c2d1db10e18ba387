#!/usr/bin/env bash
# Renders every bundle icon from icon.svg. The results are committed, so building the program
# needs none of these tools; run this again after changing the picture.
# Needs rsvg-convert (librsvg2-bin) and icotool (icoutils).
set -euo pipefail
cd "$(dirname "$0")"

render() { # size, output
  rsvg-convert --width "$1" --height "$1" --format png --output "$2" icon.svg
}

render 32 32x32.png
render 128 128x128.png
render 256 128x128@2x.png
render 512 icon.png

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
images=()
for size in 16 24 32 48 64 128; do
  render "$size" "$work/$size.png"
  images+=("$work/$size.png")
done
# The largest image is kept as PNG inside the icon file, as Windows expects at 256 pixels.
render 256 "$work/256.png"
icotool --create --output icon.ico "${images[@]}" --raw="$work/256.png"
