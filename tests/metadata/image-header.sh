#!/usr/bin/env bash
# The setup executable's image header, read back with objdump -p: GUI
# subsystem, OS and subsystem version 6.0, 1 MiB of stack reserved with 4 KiB
# committed, DLL characteristics 0x8160 (high-entropy ASLR, dynamic base, NX,
# terminal-server aware), no link timestamp and no exports.
#
#   image-header.sh <objdump> <exe>
source "$(dirname "$0")/lib.sh"
objdump=$1 exe=$2

header=$("$objdump" -p "$exe")
field() { awk -v f="$1" '$1 == f { print $2; exit }' <<<"$header"; }

while read -r name expected; do
  expect "$name" "$expected" "$(field "$name")"
done <<'TABLE'
Subsystem             00000002
MajorOSystemVersion   6
MinorOSystemVersion   0
MajorSubsystemVersion 6
MinorSubsystemVersion 0
SizeOfStackReserve    0000000000100000
SizeOfStackCommit     0000000000001000
DllCharacteristics    00008160
TABLE

# No link timestamp: a build of the same sources gives the same bytes.
expect "Time/Date" "Thu Jan  1 00:00:00 1970" "$(sed -n 's/^Time\/Date[[:space:]]*//p' <<<"$header")"
# The export directory (data directory entry 0) is empty.
expect "export directory size" "00000000" "$(awk '$1 == "Entry" && $2 == "0" { print $4; exit }' <<<"$header")"

finish
