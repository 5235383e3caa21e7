#!/usr/bin/env bash
# Renders the icon's PNG sizes (dist/icons/tsuzuri-SIZE.png) from
# dist/icons/tsuzuri.svg with rsvg-convert (librsvg2-bin). The PNGs are
# committed; run this only after changing the SVG.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
if ! command -v rsvg-convert >/dev/null; then
    echo "tools/make-icon.sh: needs rsvg-convert: apt-get install librsvg2-bin" >&2
    exit 1
fi
for size in 16 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" --output "dist/icons/tsuzuri-$size.png" \
        dist/icons/tsuzuri.svg
done
