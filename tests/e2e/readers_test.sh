#!/usr/bin/env bash
# After a silent install, readers that are not ours look at the result:
# lnkinfo (liblnk-utils) parses both shortcuts, and Wine's own list of
# installed programs shows the registration.
#   readers_test.sh <wine root> <setup exe>
set -u
root=$1
setup_exe=$2
prefix=$root/own/readers
rm -rf "$prefix"
mkdir -p "$root/own"
cp -a "$root/template" "$prefix"  # no wineserver writes the template
export WINEPREFIX=$prefix WINEDEBUG=-all
source "$(dirname "$0")/../../scripts/wine-env.sh"
[ -f "$root/display" ] && export DISPLAY=$(cat "$root/display")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cleanup() { wineserver -k 2>/dev/null; rm -rf "$prefix"; }
trap cleanup EXIT

wine "$setup_exe" /S 2>/dev/null
rc=$?
[ "$rc" = 0 ] || fail "silent install exited with $rc"

user_dir=$(ls -d "$prefix"/drive_c/users/*/ | grep -v /Public/ | head -n 1)
user=$(basename "$user_dir")
install_dir="C:\\users\\$user\\AppData\\Local\\Programs\\Velmora DPS Meter"
for link in "$user_dir/Desktop/Velmora DPS Meter by Orvik.lnk" \
            "$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Velmora DPS Meter by Orvik.lnk"; do
  if ! info=$(lnkinfo "$link" 2>&1); then
    fail "lnkinfo cannot read $link: $info"
    continue
  fi
  for expected in \
      "Local path			: $install_dir\\velmora-dps-meter.exe" \
      "Working directory		: $install_dir" \
      "Description			: Velmora DPS Meter by Orvik" \
      "Icon location			: $install_dir\\velmora-dps-meter.exe" \
      "Icon index			: 0"; do
    grep -qF -- "$expected" <<<"$info" || fail "$(basename "$(dirname "$link")")/$(basename "$link") lacks '$expected'"
  done
  grep -q 'Contains a command line arguments string' <<<"$info" && fail "$link has arguments"
done

list=$(wine uninstaller --list 2>/dev/null)
grep -qF 'Velmora DPS Meter by Orvik' <<<"$list" || fail "wine uninstaller --list does not show the product: $list"

[ "$failures" = 0 ] && echo "readers: all checks passed"
exit $((failures > 0))
