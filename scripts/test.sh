#!/usr/bin/env bash
# Builds everything and runs the whole test suite under Wine; fails when any
# test fails. Extra arguments go to ctest (for example -R unit).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
"$here/scripts/build.sh"
cd "$build"
jobs=$(nproc)
# Everything the suite starts under Wine inherits the switch.
exec "$here/scripts/without-aslr.sh" ctest --output-on-failure --timeout 600 -j "$jobs" "$@"
