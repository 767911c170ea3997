#!/usr/bin/env bash
# Runs one Windows test executable under Wine: the emulator ctest uses.
#
# Tests share the test run's prefix ($VELMORA_WINE_ROOT/run). A test that sets
# VELMORA_OWN_PREFIX=<name> gets a fresh copy of it instead, with its own
# wineserver, so it can change the registry and folders while other tests run.
set -u
root=${VELMORA_WINE_ROOT:?VELMORA_WINE_ROOT is not set}
prefix=$root/run
shm_dir=
if [ -n "${VELMORA_OWN_PREFIX:-}" ]; then
  prefix=$root/own/$VELMORA_OWN_PREFIX
  rm -rf "$prefix"
  mkdir -p "$root/own"
  # From the template, which no wineserver is writing to (the run prefix's
  # may be flushing its registry right now).
  cp -a "$root/template" "$prefix"
  # VELMORA_SHM_DRIVE=<letter>: that drive is a folder on another Linux file
  # system (/dev/shm), so a rename onto it fails as across volumes on Windows.
  if [ -n "${VELMORA_SHM_DRIVE:-}" ]; then
    shm_dir=$(mktemp -d "/dev/shm/velmora-$VELMORA_OWN_PREFIX.XXXXXX")
    ln -sfn "$shm_dir" "$prefix/dosdevices/${VELMORA_SHM_DRIVE,,}:"
  fi
fi
export WINEPREFIX=$prefix WINEDEBUG=-all
source "$(dirname "$0")/../../scripts/wine-env.sh"
[ -f "$root/display" ] && export DISPLAY=$(cat "$root/display")
# Wine prints this on every start of a 64-bit-only installation.
wine "$@" 2> >(grep -v 'it looks like wine32 is missing' >&2)
rc=$?
if [ -n "${VELMORA_OWN_PREFIX:-}" ]; then
  wineserver -k 2>/dev/null
  rm -rf "$prefix"
  [ -n "$shm_dir" ] && rm -rf "$shm_dir"
fi
exit $rc
