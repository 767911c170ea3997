#!/usr/bin/env bash
# The icon groups. The setup executable: group 1 (resource type 14) of seven
# 32-bit images of 16, 24, 32, 48, 64, 128 and 256 px, which are icon
# resources 1 to 7 in that order. The stand-in application: its own group 1
# with the same sizes and a different picture. Read with wrestool (the
# resource list and the raw group directory) and icotool (the images). Every
# image has a real alpha channel: its rounded corner is (nearly) transparent
# and its centre opaque.
#
#   icons.sh <setup exe> <application exe> <work folder>
source "$(dirname "$0")/lib.sh"
setup_exe=$1 app_exe=$2 work=$3
work_dir "$work"

sizes="16 24 32 48 64 128 256"

for exe in "$setup_exe" "$app_exe"; do
  name=$(basename "$exe")
  dir=$work/$name
  mkdir -p "$dir"
  expect "$name icon groups (type 14)" "--name=1" \
    "$(wrestool -l --type=14 "$exe" | awk '{ print $2 }' | paste -sd' ')"
  expect "$name icon resources (type 3)" "--name=1 --name=2 --name=3 --name=4 --name=5 --name=6 --name=7" \
    "$(wrestool -l --type=3 "$exe" | awk '{ print $2 }' | paste -sd' ')"

  # The group directory as Windows reads it: per entry the size (0 for 256),
  # planes, bits per pixel and the id of its icon resource.
  wrestool -x --raw --type=14 --name=1 "$exe" >"$dir/group.bin"
  entries=$(python3 - "$dir/group.bin" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
reserved, kind, count = struct.unpack_from('<HHH', data, 0)
print(f'reserved={reserved} type={kind} count={count}')
for i in range(count):
    w, h, colours, _, planes, bits, size, ident = struct.unpack_from('<BBBBHHIH', data, 6 + 14 * i)
    print(f'{w or 256}x{h or 256} colours={colours} planes={planes} bits={bits} id={ident}')
PY
  )
  expected="reserved=0 type=1 count=7"
  id=1
  for s in $sizes; do
    expected+=$'\n'"${s}x${s} colours=0 planes=1 bits=32 id=$id"
    id=$((id + 1))
  done
  expect "$name group directory" "$expected" "$entries"

  # The images themselves, as an .ico rebuilt from the group.
  wrestool -x --type=14 --name=1 "$exe" >"$dir/icon.ico"
  expect "$name images (icotool)" "$(for s in $sizes; do echo "$s $s 32"; done)" \
    "$(icotool -l "$dir/icon.ico" | sed -E 's/.*--width=([0-9]+) --height=([0-9]+) --bit-depth=([0-9]+).*/\1 \2 \3/')"
  icotool -x -o "$dir" "$dir/icon.ico"
  for png in "$dir"/*.png; do
    read -r corner centre <<<"$(convert "$png" -format '%[fx:int(255*p{0,0}.a)] %[fx:int(255*p{w/2,h/2}.a)]' info:)"
    expect "$name $(basename "$png") alpha at corner and centre (out of 255)" "below 26, 255" \
      "$([ "$corner" -lt 26 ] && echo "below 26" || echo "$corner"), $centre"
  done
done

if cmp -s "$work/$(basename "$setup_exe")/icon.ico" "$work/$(basename "$app_exe")/icon.ico"; then
  fail "the stand-in application has the setup executable's icon, not its own"
fi

finish
