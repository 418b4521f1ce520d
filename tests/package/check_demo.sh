#!/usr/bin/env bash
# Usage: check_demo.sh DEMO UNMAPPABLE_PHOTO
# The demo on a photo that has no region map says why in words, and leaves nothing that it wrote
# for the photo before.
set -euo pipefail

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$1" "$scratch" >/dev/null
"$2" "$scratch/411.jpg"
"$1" "$scratch" "$scratch/411.jpg" >"$scratch/said"
grep -q "no tile: region maps take sampling factors up to 3, and this photo's are 4 x 1" \
  "$scratch/said"
[[ ! -e $scratch/photo.jpg && ! -e $scratch/tile.jpg && -s $scratch/preview.jpg &&
  -s $scratch/copy.jpg ]]
