#!/usr/bin/env bash
# Renders debris materials with two builds of the plugin, as the README's
# material pictures are rendered (scripts/readme-pictures.sh: the built-in
# moving subject, debris at full amount, the last of 65 frames at 24 fps
# over a dark background), and writes each before beside after as a small
# WebP, docs/before-after/<name>-<material>.webp.
#   scripts/before-after-pictures.sh OLD_PLUGIN NEW_PLUGIN NAME MATERIAL...
# e.g. scripts/before-after-pictures.sh /tmp/base/build/VyxOrvane.so \
#        build/VyxOrvane.so debris Fragment "Gas Fire"
# Needs vyx-render from the default build and ffmpeg with libwebp. The
# numbers behind a picture change come from comparing the material scenes
# (vyx_make_picture_lock --materials, scripts/compare-pictures.py).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
if [[ $# -lt 4 ]]; then
  echo "usage: scripts/before-after-pictures.sh OLD_PLUGIN NEW_PLUGIN NAME MATERIAL..." >&2
  exit 2
fi
old=$1 new=$2 name=$3
shift 3
render=build/host/vyx-render
out_dir=docs/before-after
size=720x540
frames=65
fps=24
background=0x0e1016
quality=80

for tool in "$render" "$old" "$new"; do
  if [[ ! -f "$tool" ]]; then
    echo "before-after-pictures.sh: $tool not found" >&2
    exit 1
  fi
done

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
mkdir -p -- "$out_dir"
for label in "$@"; do
  slug=${label// /-}
  slug=${slug,,}
  picture="$out_dir/$name-$slug.webp"
  for side in old new; do
    VYX_CLOCK_STEP=0.0416667 "$render" --plugin "${!side}" --input subject \
      --size "$size" --frames "$frames" --fps "$fps" \
      --set "Material=$label" --set Debris=1 --out "$work/$side.png" >/dev/null
  done
  # Before on the left, after on the right, each over the dark background
  # and at two thirds of its size, which keeps the file small.
  ffmpeg -nostdin -hide_banner -loglevel error \
    -f lavfi -i "color=c=$background:s=$size" \
    -f png_pipe -i "file:$work/old.png" -f png_pipe -i "file:$work/new.png" \
    -filter_complex "[0:v]split[bg1][bg2];[bg1][1:v]overlay=format=auto,scale=480:-2[a];[bg2][2:v]overlay=format=auto,scale=480:-2[b];[a][b]hstack" \
    -frames:v 1 -c:v libwebp -quality "$quality" -compression_level 6 \
    -f webp -y "file:$picture"
  echo "$label -> $picture"
done
