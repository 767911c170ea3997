#!/usr/bin/env bash
# The uninstaller that an install writes is the running setup file itself:
# after a silent install of the signed setup executable (signing.sh),
# <LocalAppData>\Programs\Velmora DPS Meter\uninstall.exe is byte-identical
# to it, signature included, so Windows shows the same publisher for both.
# Runs in a Wine prefix of its own.
#
#   signed-uninstaller.sh <signed setup exe> <wine root>
source "$(dirname "$0")/lib.sh"
signed=$1 wine_root=$2

[ -f "$signed" ] || { fail "no signed setup executable at $signed"; finish; }
own_wine_prefix "$wine_root" signed_uninstaller
trap stop_wine_prefix EXIT
cp "$signed" "$WINEPREFIX/drive_c/VelmoraDpsMeter-Setup.exe"

rc=0
timeout -k 5 120 wine 'C:\VelmoraDpsMeter-Setup.exe' /S </dev/null >/dev/null 2> >(quiet_wine_notice) || rc=$?
expect "exit code of the silent install" "0" "$rc"

local_app_data=$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
uninstaller=$(winepath -u "$local_app_data\\Programs\\Velmora DPS Meter\\uninstall.exe" 2>/dev/null)
if [ ! -f "$uninstaller" ]; then
  fail "the install wrote no $local_app_data\\Programs\\Velmora DPS Meter\\uninstall.exe"
elif ! cmp -s "$signed" "$uninstaller"; then
  fail "uninstall.exe differs from the signed setup executable"
  cmp "$signed" "$uninstaller" || true
fi

finish
