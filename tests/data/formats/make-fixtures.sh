#!/bin/sh
# Recreates the picture files in this directory. The raster files are written byte by
# byte by make_fixtures.py (no image library involved, so the readers are checked
# against an independent writer). The lossy and library-encoded ones (JPEG, WebP,
# JPEG 2000) are converted from its portable maps with ImageMagick's convert
# (Debian package imagemagick-6.q16), which is needed only here.
set -eu
cd "$(dirname "$0")"
CONVERT=${CONVERT:-convert}

python3 make_fixtures.py

# Quality 100 without chroma subsampling keeps every pixel within a few levels of the source.
"$CONVERT" rgb.ppm -quality 100 -sampling-factor 1x1 rgb.jpg
"$CONVERT" gray.pgm -quality 100 gray.jpg
# Adobe-style inverted CMYK, as most CMYK JPEG files are.
"$CONVERT" rgb.ppm -colorspace CMYK -quality 100 -sampling-factor 1x1 cmyk.jpg
"$CONVERT" rgb.ppm -define webp:lossless=true rgb.webp
# Quality 0 asks the JPEG 2000 encoder for its lossless mode.
"$CONVERT" rgb.ppm -quality 0 rgb.jp2

# The same picture through netpbm (Debian package netpbm, needed only here), so
# that each common format is also checked against a second, independent writer.
pamtotiff rgb.ppm > netpbm-rgb.tif
pamtotga -rgb rgb.ppm > netpbm-rgb.tga
ppmtopcx rgb.ppm > netpbm-rgb.pcx
pnmtosgi rgb.ppm > netpbm-rgb.sgi
pnmtorast rgb.ppm > netpbm-rgb.ras
ppmtobmp rgb.ppm > netpbm-rgb.bmp
