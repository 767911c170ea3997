#!/usr/bin/env bash
# The two pictures the window decodes, read with exiftool and ImageMagick:
# the window icon is a 256 x 256 PNG with 8-bit RGBA, the banner a 400 x 749
# baseline JPEG with 8-bit colour. The window writes the product name and
# version over the banner's lower part (from about row 560 to the visible end
# at row 695), so that band must stay dark and quiet. With the executable
# given, both files must be in it byte for byte (the icon as the 256 px image
# of the icon resource, which the window shows, the banner as data).
#
#   artwork.sh <window icon png> <banner jpeg> [<setup exe>]
source "$(dirname "$0")/lib.sh"
icon=$1 banner=$2 exe=${3:-}

while IFS='|' read -r file field expected; do
  [ -z "$file" ] && continue
  path=$icon
  [ "$file" = banner ] && path=$banner
  expect "$file $field" "$expected" "$(exiftool -s3 "-$field" "$path")"
done <<'TABLE'
icon|FileType|PNG
icon|ImageWidth|256
icon|ImageHeight|256
icon|BitDepth|8
icon|ColorType|RGB with Alpha
banner|FileType|JPEG
banner|ImageWidth|400
banner|ImageHeight|749
banner|EncodingProcess|Baseline DCT, Huffman coding
banner|BitsPerSample|8
banner|ColorComponents|3
TABLE

# Lightness of the text band, 0 to 1: mean and standard deviation.
band=$(convert "$banner" -crop 400x135+0+560 -colorspace Gray \
  -format '%[fx:mean] %[fx:standard_deviation]' info: || true)
if [ -z "$band" ]; then
  fail "the banner does not decode"
else
  read -r mean spread <<<"$band"
  expect "banner text band is dark (mean lightness below 0.15)" "yes" \
    "$(awk -v m="$mean" 'BEGIN { print (m < 0.15) ? "yes" : "no, " m }')"
  expect "banner text band is quiet (lightness deviation below 0.04)" "yes" \
    "$(awk -v s="$spread" 'BEGIN { print (s < 0.04) ? "yes" : "no, " s }')"
fi

if [ -n "$exe" ]; then
  for file in "$icon" "$banner"; do
    python3 -c 'import sys; sys.exit(0 if open(sys.argv[2], "rb").read() in open(sys.argv[1], "rb").read() else 1)' \
      "$exe" "$file" || fail "$(basename "$exe") does not carry $(basename "$file") byte for byte"
  done
fi

finish
