#!/usr/bin/env bash
# A silent update onto a disk that fills up: the install fails (exit 1) and
# leaves no partial "exe.new" file behind to keep the disk full; once there
# is room the same update succeeds. The disk is a size-limited tmpfs (mounted
# as root) behind drive F: of an own prefix, holding the registered install.
#   full_disk_test.sh <wine root> <setup exe> <application exe it carries>
set -u
root=$1
setup_exe=$2
app_exe=$3
prefix=$root/own/full-disk
disk=$(mktemp -d /tmp/velmora-full-disk.XXXXXX)
rm -rf "$prefix"
mkdir -p "$root/own"
cp -a "$root/template" "$prefix"  # no wineserver writes the template
export WINEPREFIX=$prefix WINEDEBUG=-all
source "$(dirname "$0")/../../scripts/wine-env.sh"
[ -f "$root/display" ] && export DISPLAY=$(cat "$root/display")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cleanup() {
  wineserver -k 2>/dev/null
  mountpoint -q "$disk" && umount "$disk"
  rmdir "$disk"
  rm -rf "$prefix"
}
trap cleanup EXIT

if ! mount -t tmpfs -o size=64k tmpfs "$disk"; then
  echo "FAIL: cannot mount a tmpfs (this test needs root)"
  exit 1
fi
ln -sfn "$disk" "$prefix/dosdevices/f:"
wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VelmoraDpsMeter' \
  /v InstallLocation /d 'F:\Meter' /f >/dev/null 2>&1 || fail "cannot register F:\\Meter"

app_size=$(stat -c %s "$app_exe")
setup_size=$(stat -c %s "$setup_exe")

# <disk size in KiB> <what does not fit>: the application itself, then the
# uninstaller after the application.
for row in "$((app_size / 2048)) application" "$(((app_size + setup_size / 2) / 1024)) uninstaller"; do
  read -r size_kib what <<<"$row"
  mount -o remount,size=${size_kib}k "$disk"
  rm -rf "$disk/Meter"
  mkdir -p "$disk/Meter"
  echo old > "$disk/Meter/velmora-dps-meter.exe"
  wine "$setup_exe" /S 2>/dev/null
  rc=$?
  [ "$rc" = 1 ] || fail "$what does not fit: the update exited with $rc, not 1"
  leftovers=$(ls "$disk/Meter" | grep '\.exe\.new$')
  [ -z "$leftovers" ] || fail "$what does not fit: left behind $leftovers"
  used_kib=$(du -sk "$disk" | cut -f1)
  [ "$used_kib" -lt $((size_kib - 8)) ] || fail "$what does not fit: the disk stays full ($used_kib of $size_kib KiB)"
  if [ "$what" = application ]; then
    [ "$(cat "$disk/Meter/velmora-dps-meter.exe")" = old ] || fail "the old application was not kept"
  else
    cmp -s "$disk/Meter/velmora-dps-meter.exe" "$app_exe" ||
      fail "the new application is not in place before the uninstaller"
  fi
done

# With room again the same update goes through.
mount -o remount,size=$(((app_size + setup_size) / 1024 + 512))k "$disk"
wine "$setup_exe" /S 2>/dev/null
rc=$?
[ "$rc" = 0 ] || fail "with room the update exited with $rc"
cmp -s "$disk/Meter/uninstall.exe" "$setup_exe" || fail "with room the uninstaller is not the setup program"

[ "$failures" = 0 ] && echo "full disk: all checks passed"
exit $((failures > 0))
