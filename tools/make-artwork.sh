#!/usr/bin/env bash
# Renders the artwork from the SVG sources in tools/artwork/ into the files
# the build embeds. The outputs are committed, so a build needs neither
# librsvg nor ImageMagick; run this again after changing an SVG and look at
# the results before committing them.
#
#   setup/res/setup.ico        the setup executable's icon: 16, 24, 32, 48,
#                              64, 128 and 256 px, 32-bit, in that order
#   setup/res/window-icon.png  the window's title-bar and taskbar icon, 256 px
#   setup/res/banner.jpg       the window's banner picture, 400 x 749, baseline
#   app/res/app.ico            the stand-in application's icon, same sizes
#
# Below 48 px the icons come from the *-small.svg drawings, which leave out
# the details that would only blur at that size.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
art=$here/tools/artwork
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Straight 8-bit RGBA without the dates and text chunks ImageMagick adds, so
# the same SVG always gives the same bytes.
png32() { # <svg> <size> <output>
  rsvg-convert -w "$2" -h "$2" "$1" -o "$work/render.png"
  convert "$work/render.png" -strip -define png:exclude-chunks=date,time,tEXt,zTXt,iTXt \
    -define png:color-type=6 -define png:bit-depth=8 "PNG32:$3"
}

icon() { # <large svg> <small svg> <output .ico>
  local images=() size
  for size in 16 24 32; do
    png32 "$2" "$size" "$work/$size.png"
    images+=("--raw=$work/$size.png")
  done
  for size in 48 64 128 256; do
    png32 "$1" "$size" "$work/$size.png"
    images+=("--raw=$work/$size.png")
  done
  # Every image is stored as PNG, which Windows Vista and later read at any
  # size: a quarter of the bytes of 32-bit bitmaps, and the group is copied
  # with every download of the setup file and every installed uninstaller.
  icotool --create --output="$3" "${images[@]}"
}

icon "$art/setup-icon.svg" "$art/setup-icon-small.svg" "$here/setup/res/setup.ico"
icon "$art/app-icon.svg" "$art/app-icon-small.svg" "$here/app/res/app.ico"
png32 "$art/setup-icon.svg" 256 "$here/setup/res/window-icon.png"

# Baseline (sequential) JPEG: the window's decoder reads no other kind.
rsvg-convert -w 400 -h 749 "$art/banner.svg" -o "$work/banner.png"
convert "$work/banner.png" -strip -interlace none -sampling-factor 2x2 -quality 90 \
  -define jpeg:optimize-coding=true "$here/setup/res/banner.jpg"

echo "artwork written:"
ls -l "$here/setup/res/setup.ico" "$here/setup/res/window-icon.png" "$here/setup/res/banner.jpg" "$here/app/res/app.ico"
