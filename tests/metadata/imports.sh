#!/usr/bin/env bash
# The setup executable's static imports, read with objdump -p, may name only
# DLLs of known-dlls.txt: Windows resolves those from its KnownDLLs and never
# from the folder the executable was started from. Any other system DLL must
# be loaded at run time from System32, so a DLL planted in the download folder
# is never used. API set names (api-ms-win-*) are resolved by the loader from
# its schema, never by a file search. The DLLs the build links for loading
# on their first call (delay-loaded, given as the remaining arguments) must be
# KnownDLLs too: they load after the program has limited its DLL search to
# System32, and as KnownDLLs they are not searched for at all. The linker
# leaves the header's delay-import directory empty, so the list comes from
# the build, and the check finds each name in the executable's bytes.
#
#   imports.sh <objdump> <exe> <known-dlls.txt> [<delay-loaded name> ...]
source "$(dirname "$0")/lib.sh"
objdump=$1 exe=$2 list=$3
shift 3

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
for name in "$@"; do
  dll=$(tr 'A-Z' 'a-z' <<<"$name.dll")
  grep -qx "$dll" <<<"$known" || fail "$dll is delay-loaded but is not a KnownDLL"
  grep -qx "$dll" <<<"$imports" && fail "$dll is imported statically as well as delay-loaded"
  LC_ALL=C grep -qaF "$dll" "$exe" || fail "$dll is not named in the executable's delay imports"
done

echo "static imports: $(paste -sd' ' <<<"$imports")"
echo "delay-loaded: $*"
finish
