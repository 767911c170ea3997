#!/usr/bin/env bash
# Makes a delay-load import library of a system DLL from MinGW-w64's own
# import library: every function that library exports, called through a
# thunk that loads the DLL on its first call (__delayLoadHelper2).
#
#   delay-import-lib.sh <nm> <dlltool> <import lib> <dll name> <output .a>
set -euo pipefail
nm=$1 dlltool=$2 implib=$3 dll=$4 out=$5
def=$out.def
{
  echo "LIBRARY $dll"
  echo "EXPORTS"
  LC_ALL=C "$nm" --defined-only "$implib" 2>/dev/null |
    awk '$2 == "I" && $3 ~ /^__imp_/ { sub(/^__imp_/, "", $3); print $3 }' | LC_ALL=C sort -u
} >"$def"
[ "$(wc -l <"$def")" -gt 2 ] || { echo "no exports found in $implib" >&2; exit 1; }
rm -f "$out"
"$dlltool" --input-def "$def" --dllname "$dll" --output-delaylib "$out"
