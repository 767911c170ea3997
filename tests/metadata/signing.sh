#!/usr/bin/env bash
# Authenticode signing as the build does it: a throwaway self-signed code
# signing certificate made with openssl, the second build of reproducible.sh
# configured to sign with it, first with the password in the build's
# environment, then with a password file. Each result passes osslsigncode
# verify with SHA-256 and the product's description and web page. The
# password appears in no command line of osslsigncode (a recorder stands in
# for it), in no build output and in no file of the build folder. A password
# file that other users can read is refused, and with SOURCE_DATE_EPOCH two
# signings give the same bytes.
#
# Leaves the signed executable as <work folder>/VelmoraDpsMeter-Setup.exe for
# signed-uninstaller.sh.
#
#   signing.sh <second build folder of reproducible.sh> <work folder>
source "$(dirname "$0")/lib.sh"
second=$1 work=$2
work_dir "$work"
umask 077
build=$second/build
sign_script=$second/sources-elsewhere/cmake/sign.sh
exe=$build/VelmoraDpsMeter-Setup.exe
description="Velmora DPS Meter by Orvik"
url="https://velmora.orvik.games/velmora-dps-meter/"

# The certificate. The password goes to openssl through a file, never as an
# argument.
password=$(openssl rand -hex 16)
printf '%s' "$password" >"$work/password"
openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -nodes -subj "/CN=Velmora DPS Meter test signing" \
  -addext "extendedKeyUsage=codeSigning" -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/cert.p12" \
  -passout "file:$work/password"

# osslsigncode through a recorder of its command lines.
real_tool=$(command -v osslsigncode)
cat >"$work/osslsigncode" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$work/command-lines"
exec "$real_tool" "\$@"
EOF
chmod 700 "$work/osslsigncode"

# verify_signed <what> <exe>
verify_signed() {
  local report
  report=$(osslsigncode verify -CAfile "$work/cert.pem" -in "$2" 2>&1 || true)
  local line
  for line in "Signature verification: ok" "Message digest algorithm: SHA256" \
              "Text description: $description" "URL description: $url"; do
    grep -qF "$line" <<<"$report" || fail "$1: osslsigncode verify does not report '$line'"
  done
}

# build_signed <what> <password file setting>: with an empty setting the
# password is put into the environment of the build step, by the shell, so
# it is no program's argument here either.
build_signed() {
  local what=$1 password_file=$2
  if ! cmake -S "$second/sources-elsewhere" -B "$build" -DVELMORA_SIGN_PKCS12="$work/cert.p12" \
         -DVELMORA_SIGN_PASSWORD_FILE="$password_file" -DOSSLSIGNCODE="$work/osslsigncode" \
         >>"$work/build.log" 2>&1; then
    fail "$what: configuring the signed build failed"
    return
  fi
  local built=0
  if [ -z "$password_file" ]; then
    VELMORA_SIGN_PASSWORD=$password cmake --build "$build" --target setup -v >>"$work/build.log" 2>&1 || built=$?
  else
    cmake --build "$build" --target setup -v >>"$work/build.log" 2>&1 || built=$?
  fi
  if [ "$built" -ne 0 ]; then
    tail -n 30 "$work/build.log"
    fail "$what: the signed build failed"
    return
  fi
  verify_signed "$what" "$exe"
}

build_signed "password in the environment" ""
build_signed "password file" "$work/password"
cp "$exe" "$work/VelmoraDpsMeter-Setup.exe"

[ -s "$work/command-lines" ] || fail "the build never ran osslsigncode"
grep -qF -- "$password" "$work/command-lines" && fail "the password is on osslsigncode's command line"
grep -qF -- "$password" "$work/build.log" && fail "the password is in the build output"
leaks=$(grep -rlF -- "$password" "$build" || true)
[ -z "$leaks" ] || fail "the password is in the build folder: $leaks"

# A password file that others can read is refused, and nothing is signed.
osslsigncode remove-signature -in "$exe" -out "$work/unsigned.exe" >/dev/null
cp "$work/password" "$work/open-password"
chmod 644 "$work/open-password"
cp "$work/unsigned.exe" "$work/refused.exe"
if "$sign_script" "$work/osslsigncode" "$work/cert.p12" "$work/open-password" "$description" "$url" \
     "$work/refused.exe" 2>/dev/null; then
  fail "a password file readable by other users was accepted"
fi
cmp -s "$work/unsigned.exe" "$work/refused.exe" || fail "the refused signing changed the file"

# With SOURCE_DATE_EPOCH the signing time is fixed, so signing is repeatable.
for n in 1 2; do
  cp "$work/unsigned.exe" "$work/dated-$n.exe"
  SOURCE_DATE_EPOCH=1767225600 "$sign_script" "$work/osslsigncode" "$work/cert.p12" "$work/password" \
    "$description" "$url" "$work/dated-$n.exe"
done
cmp -s "$work/dated-1.exe" "$work/dated-2.exe" || fail "two signings with SOURCE_DATE_EPOCH differ"
verify_signed "signing with SOURCE_DATE_EPOCH" "$work/dated-1.exe"

finish
