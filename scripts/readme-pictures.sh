#!/usr/bin/env bash
# Renders the README's debris pictures: one still per debris material, the
# effect on the built-in moving subject with debris at full amount, put over a
# dark background (the effect's own output is transparent around the subject)
# and written as a small WebP to docs/materials/<material>.webp. Given the
# demo folder, it also takes the demo's animated preview as docs/preview.webp.
#   scripts/readme-pictures.sh [build-folder [demo-folder]]
#     (default build and no demo, from the repository's top folder;
#      `make readme-pictures` runs `make demo` first and passes both)
# Needs a finished build (vyx-render and the plugin) and ffmpeg with libwebp.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build}
demo=${2:-}
render="$build/host/vyx-render"
plugin="$build/VyxOrvane.so"
out_dir=docs/materials

materials=(Fragment Solid "Leaf Paper" Water Viscous "Gas Fire" Light Sparks "Sand Dust" Digital)

# 4:3 keeps the figure large in the frame; the last of 65 frames at 24 fps
# comes after the figure has thrown pieces for over two seconds, so every
# material has pieces in the air and, where they fall, on the floor.
size=720x540
frames=65
fps=24
background=0x0e1016
quality=82

for tool in "$render" "$plugin"; do
  if [[ ! -f "$tool" ]]; then
    echo "readme-pictures.sh: $tool not found; build first (make build)" >&2
    exit 1
  fi
done
if ! command -v ffmpeg >/dev/null; then
  echo "readme-pictures.sh: ffmpeg not found (scripts/deps.sh installs it)" >&2
  exit 1
fi
encoders=$(ffmpeg -hide_banner -encoders 2>/dev/null || true)
if [[ "$encoders" != *libwebp* ]]; then
  echo "readme-pictures.sh: this ffmpeg has no libwebp encoder" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

if [[ -n "$demo" ]]; then
  if [[ ! -f "$demo/preview.webp" ]]; then
    echo "readme-pictures.sh: $demo/preview.webp not found; run make demo first" >&2
    exit 1
  fi
  cp -- "$demo/preview.webp" docs/preview.webp
  echo "$demo/preview.webp -> docs/preview.webp"
fi

mkdir -p -- "$out_dir"
for label in "${materials[@]}"; do
  name=${label// /-}
  name=${name,,}
  frame="$work/$name.png"
  picture="$out_dir/$name.webp"
  echo "$label -> $picture"

  # A fixed clock step makes the arcs and the glow's pulse, and so the
  # pictures, the same on every run.
  VYX_CLOCK_STEP=0.0416667 "$render" --plugin "$plugin" --input subject \
    --size "$size" --frames "$frames" --fps "$fps" \
    --set "Material=$label" --set Debris=1 --out "$frame" >/dev/null

  # The file: prefix and png_pipe keep ffmpeg from reading a path as a
  # protocol or a frame-number pattern; -y overwrites only our own picture.
  ffmpeg -nostdin -hide_banner -loglevel error \
    -f lavfi -i "color=c=$background:s=$size" \
    -f png_pipe -i "file:$frame" \
    -filter_complex "[0:v][1:v]overlay=format=auto" \
    -frames:v 1 -c:v libwebp -quality "$quality" -compression_level 6 \
    -f webp -y "file:$picture"
done

echo "Pictures in $out_dir ($(du -sh -- "$out_dir" | cut -f1))"
