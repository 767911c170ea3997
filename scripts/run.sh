#!/usr/bin/env bash
# Builds the setup program and starts it under Wine in the project's own
# prefix (build/wine/user, not ~/.wine), passing its arguments through:
#   scripts/run.sh /S            silent install
#   scripts/run.sh /uninstall /S silent uninstall
# Prints the exit code.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
"$here/scripts/build.sh" >/dev/null
export WINEPREFIX=${WINEPREFIX:-$build/wine/user} WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "making the Wine prefix $WINEPREFIX"
  "$here/scripts/wine-prefix.sh" "$WINEPREFIX"
fi
set +e
wine "$build/VelmoraDpsMeter-Setup.exe" "$@" 2> >(grep -v 'it looks like wine32 is missing' >&2)
rc=$?
echo "exit code $rc"
exit $rc
