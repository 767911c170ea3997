#!/usr/bin/env bash
# Reproducible builds: the sources of this build, copied to another folder
# (a different path, of a different length) and built from scratch in
# another build folder, give a byte-identical setup executable. That rules
# out link timestamps, absolute source or build paths and any other trace of
# where or when it was built, in the code, the payload and the resources.
#
# The copy holds the files git tracks or would add, as they are in the
# working tree, so the check also holds for uncommitted changes. A signature
# is not part of the comparison: when this build is signed, its signature is
# removed first (osslsigncode gives back the exact unsigned bytes).
#
#   reproducible.sh <source dir> <setup exe> <work folder> <build type> <deps dir> [<payload setting>]
source "$(dirname "$0")/lib.sh"
src=$1 exe=$2 work=$3 build_type=$4 deps=$5 app_setting=${6:-}
work_dir "$work"
copy=$work/sources-elsewhere
build=$work/build
mkdir -p "$copy"

(cd "$src" && git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [ -f "$f" ] && printf '%s\0' "$f"; done |
  xargs -0 -r cp --parents -p -t "$copy")
# Debian's unpacked sources, where they are inside the tree, move along.
case $deps in
  "$src"/*)
    mkdir -p "$(dirname "$copy/${deps#"$src"/}")"
    cp -a "$deps" "$copy/${deps#"$src"/}"
    deps=$copy/${deps#"$src"/}
    ;;
esac

unset VELMORA_SIGN_PKCS12 VELMORA_SIGN_PASSWORD_FILE VELMORA_SIGN_PASSWORD
if ! { cmake -S "$copy" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$copy/cmake/mingw-w64-x86_64.cmake" \
         -DCMAKE_BUILD_TYPE="$build_type" -DBUILD_TESTING=OFF -DVELMORA_DEPS_DIR="$deps" \
         -DVELMORA_APP_EXE="$app_setting" -DVELMORA_SIGN_PKCS12= -DVELMORA_SIGN_PASSWORD_FILE= &&
       cmake --build "$build" --target setup; } >"$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log"
  fail "the second build failed (log: $work/build.log)"
  finish
fi
second=$build/VelmoraDpsMeter-Setup.exe

reference=$exe
if osslsigncode extract-signature -in "$exe" -out "$work/signature.der" >/dev/null 2>&1; then
  osslsigncode remove-signature -in "$exe" -out "$work/unsigned.exe" >/dev/null
  reference=$work/unsigned.exe
fi

if ! cmp -s "$reference" "$second"; then
  fail "the setup executables differ: $reference and $second"
  echo "first differing bytes (offset, octal values):"
  cmp -l "$reference" "$second" | head -n 10 || true
  echo "differing bytes: $(cmp -l "$reference" "$second" | wc -l || true)"
  cmp -s "$(dirname "$exe")/app/velmora-dps-meter.exe" "$build/app/velmora-dps-meter.exe" ||
    echo "the stand-in application (the payload) differs too"
fi

finish
