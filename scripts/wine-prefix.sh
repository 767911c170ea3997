#!/usr/bin/env bash
# Makes a Wine prefix that keeps to itself, for running the setup program:
#   wine-prefix.sh <folder>
# A new prefix links Desktop, Documents and the like to the Linux home
# folder, and Wine's menu builder turns every shortcut into a Linux desktop
# entry. Both would spill the program's shortcuts out of the prefix, so the
# links become plain folders and the menu builder is switched off.
# Callers also export WINEDLLOVERRIDES with winemenubuilder.exe=d, so no
# shortcut leaves the prefix even before this script has run.
set -eu
prefix=$1
# Wine makes the prefix folder itself, but not the folders above it.
mkdir -p "$(dirname "$prefix")"
prefix=$(cd "$(dirname "$prefix")" && pwd)/$(basename "$prefix")
export WINEPREFIX=$prefix WINEDEBUG=-all
source "$(dirname "$0")/wine-env.sh"
wineboot -i >/dev/null 2>&1
wineserver -w
for user_dir in "$prefix"/drive_c/users/*/; do
  for link in "$user_dir"*; do
    if [ -L "$link" ]; then
      rm "$link"
      mkdir "$link"
    fi
  done
done
# Menu builder off for good, whatever the caller's environment says.
wine reg add 'HKCU\Software\Wine\DllOverrides' /v winemenubuilder.exe /t REG_SZ /d '' /f >/dev/null 2>&1
# A crashing program must fail, not wait for someone to close a dialog.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
wineserver -w
