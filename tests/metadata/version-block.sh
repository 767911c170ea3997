#!/usr/bin/env bash
# The version blocks (resource type 16, id 1) of the setup executable and of
# the stand-in application. exiftool reads the fixed fields and the strings;
# the layout that exiftool does not show (one string table, 000004B0, with
# exactly these names, and the translation entry 0x0000 0x04B0) is read from
# the raw resource that wrestool extracts.
#
#   version-block.sh <setup exe> <application exe> <work folder> <version>
# <version> is the build's VELMORA_VERSION (major.minor.patch).
source "$(dirname "$0")/lib.sh"
setup_exe=$1 app_exe=$2 work=$3 version=$4
work_dir "$work"

# <exe> | field | expected; "*" rows hold for both files.
table=$(cat <<TABLE
*|FileVersionNumber|$version.0
*|ProductVersionNumber|$version.0
*|FileFlagsMask|63
*|FileFlags|0
*|FileOS|262148
*|ObjectFileType|1
*|FileSubtype|0
*|LanguageCode|0000
*|CharacterSet|04B0
*|CompanyName|Orvik
*|FileVersion|$version
*|ProductName|Velmora DPS Meter by Orvik
*|ProductVersion|$version
setup|FileDescription|Velmora DPS Meter by Orvik — установка
setup|InternalName|VelmoraDpsMeter-Setup
setup|OriginalFileName|VelmoraDpsMeter-Setup.exe
app|FileDescription|Velmora DPS Meter
app|InternalName|velmora-dps-meter
app|OriginalFileName|velmora-dps-meter.exe
TABLE
)
fields=$(cut -d'|' -f2 <<<"$table" | sort -u | sed 's/^/-/')
for who in setup app; do
  exe=$setup_exe
  [ "$who" = app ] && exe=$app_exe
  # shellcheck disable=SC2086  # one option per field
  read_back=$(exiftool -n -S -charset UTF8 $fields "$exe")
  while IFS='|' read -r rows field expected; do
    [ "$rows" = "*" ] || [ "$rows" = "$who" ] || continue
    actual=$(sed -n "s/^$field: //p" <<<"$read_back")
    expect "$(basename "$exe") $field" "$expected" "$actual"
  done <<<"$table"
done

for exe in "$setup_exe" "$app_exe"; do
  name=$(basename "$exe")
  expect "$name version resources (type 16)" "--type=16 --name=1" \
    "$(wrestool -l --type=16 "$exe" | awk '{ print $1, $2 }' | paste -sd' ')"
  wrestool -x --raw --type=16 --name=1 "$exe" >"$work/$name.version"
  layout=$(python3 - "$work/$name.version" <<'PY'
import struct, sys

data = open(sys.argv[1], 'rb').read()

def node(at):
    """One VS_VERSIONINFO-style node: key, value bytes and children."""
    length, value_length, kind = struct.unpack_from('<HHH', data, at)
    end = at + length
    pos = at + 6
    key_end = pos
    while data[key_end:key_end + 2] != b'\0\0':
        key_end += 2
    key = data[pos:key_end].decode('utf-16-le')
    pos = (key_end + 2 + 3) & ~3
    size = value_length * 2 if kind == 1 else value_length
    value = data[pos:pos + size]
    pos = (pos + size + 3) & ~3
    children = []
    while pos < end:
        child = node(pos)
        children.append(child)
        pos = (pos + child[3] + 3) & ~3
    return key, value, children, length

key, fixed, children, _ = node(0)
signature, = struct.unpack_from('<I', fixed, 0)
lines = [f'{key} signature={signature:#x}']
for child_key, _, tables, _ in children:
    for table_key, value, entries, _ in tables:
        if child_key == 'StringFileInfo':
            lines.append(f'strings {table_key}: ' + ' '.join(e[0] for e in entries))
        else:
            lines.append(f'{table_key} ' + ' '.join(f'{w:#06x}' for w in struct.unpack(f'<{len(value) // 2}H', value)))
print('\n'.join(lines))
PY
  )
  expect "$name version block layout" "VS_VERSION_INFO signature=0xfeef04bd
strings 000004B0: CompanyName FileDescription FileVersion InternalName OriginalFilename ProductName ProductVersion
Translation 0x0000 0x04b0" "$layout"
done

finish
