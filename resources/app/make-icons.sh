#!/bin/sh
# Renders the application icon into the hicolor sizes the desktop looks for.
# Needs ImageMagick's convert (Debian package imagemagick), only when the SVG changes.
set -eu
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "icons/hicolor/${size}x${size}/apps"
  convert -background none -density 384 org.korbelt.Korbelt.svg -resize "${size}x${size}" \
    "icons/hicolor/${size}x${size}/apps/org.korbelt.Korbelt.png"
done
