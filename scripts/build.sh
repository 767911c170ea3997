#!/usr/bin/env bash
# Configures and builds everything into build/ (or $BUILD_DIR), after making
# sure the Debian packages are there. Extra arguments go to cmake's configure.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
"$here/scripts/install-deps.sh" >/dev/null
if [ ! -f "$build/build.ninja" ] || [ $# -gt 0 ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" "$@" >/dev/null
fi
cmake --build "$build"
