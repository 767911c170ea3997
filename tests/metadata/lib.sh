# Shared by the metadata checks (sourced, not run). Each check compares what
# an independent tool reads back from the built file with the expected value
# and reports every mismatch before the script fails.

set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-env.sh"

failures=0

# expect <what> <expected> <actual>
expect() {
  if [ "$2" != "$3" ]; then
    printf 'FAIL %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  fi
}

# fail <message>: a mismatch that is not a simple comparison.
fail() {
  printf 'FAIL %s\n' "$1"
  failures=$((failures + 1))
}

# finish: ends the check, failed when anything did not match.
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures mismatch(es)"
    exit 1
  fi
  echo "ok"
  exit 0
}

# A work folder of the check's own, emptied at the start.
work_dir() { # <folder>
  rm -rf "$1"
  mkdir -p "$1"
}

# own_wine_prefix <wine root> <name>: a fresh copy of the test run's prefix
# with its own wineserver, so what the check does there stays there. Sets
# WINEPREFIX and DISPLAY; stop_wine_prefix ends its wineserver and removes it.
own_wine_prefix() {
  local root=$1 name=$2
  export WINEPREFIX=$root/own/$name WINEDEBUG=-all
  rm -rf "$WINEPREFIX"
  mkdir -p "$root/own"
  cp -a "$root/template" "$WINEPREFIX"  # no wineserver writes the template
  if [ -f "$root/display" ]; then
    DISPLAY=$(cat "$root/display")
    export DISPLAY
  fi
}
stop_wine_prefix() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}

# Wine's notice on every start of a 64-bit-only installation.
quiet_wine_notice() { grep -v -e 'it looks like wine32 is missing' -e 'multiarch needs to be enabled' \
  -e 'dpkg --add-architecture i386' -e 'apt-get install wine32' >&2 || true; }
