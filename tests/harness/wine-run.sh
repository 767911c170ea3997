#!/usr/bin/env bash
# Runs one Windows test executable under Wine: the emulator ctest uses.
#
# Tests share the test run's prefix ($VELMORA_WINE_ROOT/run). A test that sets
# VELMORA_OWN_PREFIX=<name> gets a fresh copy of it instead, with its own
# wineserver, so it can change the registry and folders while other tests run.
#
# VELMORA_SMALL_DRIVE=<letter> with VELMORA_SMALL_DRIVE_SIZE=<size> (with an
# own prefix) makes that drive a tmpfs of that size, mounted here as root and
# unmounted at the end whatever happened: a disk that fills up. harness.stop
# unmounts what a killed run left.
set -u
root=${VELMORA_WINE_ROOT:?VELMORA_WINE_ROOT is not set}
prefix=$root/run
shm_dir=
small_dir=

finish() {
  if [ -n "${VELMORA_OWN_PREFIX:-}" ]; then
    WINEPREFIX=$prefix wineserver -k 2>/dev/null
    # The prefix's processes may still be closing their files on it.
    if [ -n "$small_dir" ]; then
      for _ in $(seq 50); do umount "$small_dir" 2>/dev/null && break; sleep 0.1; done
      mountpoint -q "$small_dir" && umount -l "$small_dir"
      rmdir "$small_dir"
    fi
    rm -rf "$prefix"
    [ -n "$shm_dir" ] && rm -rf "$shm_dir"
  fi
}
trap finish EXIT
trap 'exit 143' TERM INT HUP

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
  if [ -n "${VELMORA_SMALL_DRIVE:-}" ]; then
    small_dir=$root/small/$VELMORA_OWN_PREFIX
    mkdir -p "$small_dir"
    mountpoint -q "$small_dir" && umount "$small_dir"
    if ! mount -t tmpfs -o "size=${VELMORA_SMALL_DRIVE_SIZE:?},mode=0755" tmpfs "$small_dir"; then
      echo "wine-run.sh: the small drive needs root to mount a tmpfs" >&2
      small_dir=
      exit 1
    fi
    ln -sfn "$small_dir" "$prefix/dosdevices/${VELMORA_SMALL_DRIVE,,}:"
  fi
fi
export WINEPREFIX=$prefix WINEDEBUG=-all
source "$(dirname "$0")/../../scripts/wine-env.sh"
[ -f "$root/display" ] && export DISPLAY=$(cat "$root/display")
# Wine prints this on every start of a 64-bit-only installation. Waited for
# in the background, so a signal ends this script (and, through finish, the
# prefix's processes) at once instead of after the program.
wine "$@" <&0 2> >(grep -v 'it looks like wine32 is missing' >&2) &
wait $!
exit $?
