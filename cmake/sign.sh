#!/usr/bin/env bash
# Signs one executable in place with Authenticode (SHA-256); called by the
# build after the link (cmake/Signing.cmake says how signing is configured):
#
#   sign.sh <osslsigncode> <pkcs12> <password file or ""> <description> <url> <exe>
#
# The password comes from the file, or else from VELMORA_SIGN_PASSWORD in the
# environment, and reaches osslsigncode through -readpass: the file itself, or
# a pipe fed by the shell's builtin printf, read as /dev/stdin (osslsigncode
# before 2.8 takes "-" for a file name). It is never an argument of any
# program, so no other user sees it in the process list, and nothing here
# prints it.
set -euo pipefail
tool=$1 pkcs12=$2 password_file=$3 description=$4 url=$5 exe=$6

options=(sign -pkcs12 "$pkcs12" -h sha256 -n "$description" -i "$url")
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  options+=(-time "$SOURCE_DATE_EPOCH")
fi
signed="$exe.signing"
trap 'rm -f "$signed"' EXIT

if [ -n "$password_file" ]; then
  mode=$(stat -c %a "$password_file")
  if (( 8#$mode & 8#077 )); then
    echo "sign.sh: $password_file can be read by other users (mode $mode); make it 0600" >&2
    exit 1
  fi
  "$tool" "${options[@]}" -readpass "$password_file" -in "$exe" -out "$signed" >/dev/null
elif [ -n "${VELMORA_SIGN_PASSWORD+set}" ]; then
  password=$VELMORA_SIGN_PASSWORD
  unset VELMORA_SIGN_PASSWORD
  printf '%s' "$password" | "$tool" "${options[@]}" -readpass /dev/stdin -in "$exe" -out "$signed" >/dev/null
else
  echo "sign.sh: no password for $pkcs12: set VELMORA_SIGN_PASSWORD_FILE, or VELMORA_SIGN_PASSWORD in the build's environment" >&2
  exit 1
fi
mv -f "$signed" "$exe"
