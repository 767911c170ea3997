#!/usr/bin/env bash
# Peak resident memory (VmHWM) of the installer window, per language: starts the window on a private Xvfb screen in a Wine prefix of
# its own, waits until it has drawn and settled, reads VmHWM of the Linux
# process that runs the .exe, then ends it.
#   bench/window_memory.sh [language ...]    (en ja by default; locales as LC_ALL takes them)
# The Japanese window takes the Noto CJK collection from its Linux path
# (Debian's fonts-noto-cjk). font_bench.exe times the font set-up itself.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
exe=$build/VelmoraDpsMeter-Setup.exe
[ -f "$exe" ] || { echo "build first: $exe is missing" >&2; exit 1; }
source "$here/scripts/wine-env.sh"
export WINEPREFIX=$build/wine/bench
mkdir -p "$build/wine"
[ -f "$WINEPREFIX/system.reg" ] || "$here/scripts/wine-prefix.sh" "$WINEPREFIX"
start_private_xvfb 1920x1080
[ -n "$xvfb_pid" ] || { echo "no Xvfb" >&2; exit 1; }
trap 'wineserver -k 2>/dev/null || true; kill "$xvfb_pid" 2>/dev/null || true' EXIT
wine cmd /c exit 0 >/dev/null 2>&1  # the prefix's wineserver and services, outside the measurement

declare -A locale=([en]=en_US.UTF-8 [ru]=ru_RU.UTF-8 [ja]=ja_JP.UTF-8 [ko]=ko_KR.UTF-8
                   [zh-hans]=zh_CN.UTF-8 [zh-hant]=zh_TW.UTF-8 [de]=de_DE.UTF-8)
for lang in "${@:-en ja}"; do
  for one in $lang; do
    LC_ALL=${locale[$one]} wine "$exe" 2>/dev/null &
    wine_pid=$!
    pid=
    for _ in $(seq 100); do
      pid=$(pgrep -n -f "^$exe" || true)
      [ -n "$pid" ] && break
      sleep 0.1
    done
    [ -n "$pid" ] || { echo "$one: the window's process did not start" >&2; exit 1; }
    # Settled: VmHWM unchanged over a second.
    last=0
    for _ in $(seq 40); do
      sleep 1
      now=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
      [ "$now" = "$last" ] && break
      last=$now
    done
    printf '%-8s VmHWM %6d kB\n' "$one" "$last"
    wineserver -k 2>/dev/null || true
    wait "$wine_pid" || true
  done
done
