#!/usr/bin/env bash
# Reproducible builds: the sources of this build, copied to another folder
# (a different path, of a different length) and built from scratch in
# another build folder, give a byte-identical setup executable. That rules
# out link timestamps, absolute source or build paths and any other trace of
# where or when it was built, in the code, the payload and the resources.
#
# The copy holds the files git tracks or would add, as they are in the
# working tree, so the check also holds for uncommitted changes. When a file
# that goes into the executable has changed since this build made it (the
# tree was edited while the tests ran), this build is no longer the same
# sources: a second copy, in a third folder, is built from the same snapshot
# and the two copies are compared instead. A signature is not part of the
# comparison: when this build is signed, its signature is removed first
# (osslsigncode gives back the exact unsigned bytes).
#
#   reproducible.sh <source dir> <setup exe> <work folder> <build type> <deps dir> <version> [<payload setting>]
source "$(dirname "$0")/lib.sh"
src=$1 exe=$2 work=$3 build_type=$4 deps=$5 version=$6 app_setting=${7:-}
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

# build_copy <sources> <build folder> <deps folder>: the setup executable.
build_copy() {
  if ! { cmake -S "$1" -B "$2" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$1/cmake/mingw-w64-x86_64.cmake" \
           -DCMAKE_BUILD_TYPE="$build_type" -DBUILD_TESTING=OFF -DVELMORA_DEPS_DIR="$3" \
           -DVELMORA_APP_EXE="$app_setting" -DVELMORA_VERSION="$version" -DVELMORA_SIGN_PKCS12= -DVELMORA_SIGN_PASSWORD_FILE= &&
         cmake --build "$2" --target setup; } >"$2.log" 2>&1; then
    tail -n 40 "$2.log"
    fail "the build in $2 failed (log: $2.log)"
    finish
  fi
}

# compare <reference exe> <its build folder> <other exe> <its build folder>
compare() {
  if ! cmp -s "$1" "$3"; then
    fail "the setup executables differ: $1 and $3"
    echo "first differing bytes (offset, octal values):"
    cmp -l "$1" "$3" | head -n 10 || true
    echo "differing bytes: $(cmp -l "$1" "$3" | wc -l || true)"
    cmp -s "$2/app/velmora-dps-meter.exe" "$4/app/velmora-dps-meter.exe" ||
      echo "the stand-in application (the payload) differs too"
  fi
}

build_copy "$copy" "$build" "$deps"

changed=$(cd "$copy" && find . -type f -newer "$exe" ! -path './tests/*' ! -name '*.md' | head -n 5)
if [ -n "$changed" ]; then
  echo "changed since this build was made:" $changed
  echo "comparing two copies of the same snapshot instead"
  other=$work/the-same-sources-in-a-third-folder
  cp -a "$copy" "$other"
  build_copy "$other" "$work/other-build" "${deps/#$copy/$other}"
  compare "$build/VelmoraDpsMeter-Setup.exe" "$build" "$work/other-build/VelmoraDpsMeter-Setup.exe" "$work/other-build"
  finish
fi

reference=$exe
if osslsigncode extract-signature -in "$exe" -out "$work/signature.der" >/dev/null 2>&1; then
  osslsigncode remove-signature -in "$exe" -out "$work/unsigned.exe" >/dev/null
  reference=$work/unsigned.exe
fi
compare "$reference" "$(dirname "$exe")" "$build/VelmoraDpsMeter-Setup.exe" "$build"

finish
