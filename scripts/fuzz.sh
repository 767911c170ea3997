#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz: the platform-free rules, natively with
# clang, AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer) and runs
# each for SECONDS (default 10), starting from its seed corpus in
# tests/fuzz/corpus/ (the font check's seeds are small fonts cut from the
# installed Noto fonts, written into the build by tools/font_seeds.py). Exits
# non-zero when any target finds an input that crashes it or breaks one of
# its properties; the input is kept in build/fuzz/findings/ and its name
# printed.
#
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
fuzz_build=${BUILD_DIR:-$here/build}/fuzz
targets=(command_line quoting utf paths folder_rule messages line_break font_tables)
deps_dir=${VELMORA_DEPS_DIR:-$here/.deps}

"$here/scripts/install-deps.sh" >/dev/null
# A build folder configured before the targets needed a C compiler has the
# system's cc in its cache; such a folder is made anew.
if [ -f "$fuzz_build/CMakeCache.txt" ] && ! grep -q '^CMAKE_C_COMPILER:.*clang' "$fuzz_build/CMakeCache.txt"; then
  rm -rf "$fuzz_build"
fi
if [ ! -f "$fuzz_build/build.ninja" ]; then
  cmake -S "$here/tests/fuzz" -B "$fuzz_build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
    -DVELMORA_DEPS_DIR="$deps_dir" >/dev/null
fi
cmake --build "$fuzz_build" >/dev/null
# Debian's Python, which has the fontTools that install-deps.sh installed.
mkdir -p "$fuzz_build/seeds/font_tables"
/usr/bin/python3 "$here/tools/font_seeds.py" "$fuzz_build/seeds/font_tables"

failed=0
for target in "${targets[@]}"; do
  # New inputs go to a corpus of the build; the committed seeds stay as they are.
  corpus=$fuzz_build/corpus/$target
  findings=$fuzz_build/findings/$target
  log=$fuzz_build/$target.log
  seeds=$here/tests/fuzz/corpus/$target
  max_len=4096
  # Font seeds keep their hints (a Noto Sans subset with its instructions is 5 KB).
  if [ "$target" = font_tables ]; then seeds=$fuzz_build/seeds/font_tables max_len=16384; fi
  mkdir -p "$corpus" "$findings"
  if UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
      "$fuzz_build/fuzz_$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
      -artifact_prefix="$findings/" "$corpus" "$seeds" >"$log" 2>&1; then
    echo "fuzz $target: $(grep -o 'DONE.*' "$log" | head -n 1 || echo done)"
  else
    failed=1
    echo "fuzz $target: FINDING" >&2
    grep -E 'property broken|ERROR:|SUMMARY:|Test unit written' "$log" >&2 || tail -n 20 "$log" >&2
  fi
done
exit $failed
