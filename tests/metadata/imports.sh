#!/usr/bin/env bash
# The setup executable's static imports, read with objdump -p, may name only
# DLLs of known-dlls.txt: Windows resolves those from its KnownDLLs and never
# from the folder the executable was started from. Any other system DLL must
# be loaded at run time from System32, so a DLL planted in the download folder
# is never used. API set names (api-ms-win-*) are resolved by the loader from
# its schema, never by a file search. Delay-loaded imports are refused too:
# they bypass this list.
#
#   imports.sh <objdump> <exe> <known-dlls.txt>
source "$(dirname "$0")/lib.sh"
objdump=$1 exe=$2 list=$3

header=$("$objdump" -p "$exe")
known=$(grep -v -e '^#' -e '^$' "$list" | tr 'A-Z' 'a-z')
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$header" | tr 'A-Z' 'a-z' | sort -u)

[ -n "$imports" ] || fail "no import table found"
for dll in $imports; do
  case $dll in api-ms-win-*) continue ;; esac
  grep -qx "$dll" <<<"$known" || fail "$dll is imported statically but is not a KnownDLL; load it from System32 at run time"
done
expect "delay import directory size" "00000000" \
  "$(awk '$1 == "Entry" && $2 == "d" { print $4; exit }' <<<"$header")"

echo "static imports: $(paste -sd' ' <<<"$imports")"
finish
