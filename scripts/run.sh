#!/usr/bin/env bash
# Builds the setup program and starts it under Wine in the project's own
# prefix (build/wine/user, not ~/.wine), passing its arguments through:
#   scripts/run.sh               the installer window
#   scripts/run.sh /uninstall    the uninstaller's window
#   scripts/run.sh /S            silent install
#   scripts/run.sh /uninstall /S silent uninstall
# Prints the exit code.
#
# The window opens on your X display when $DISPLAY is set and answers; the
# command ends when you close the window. Without a display it opens on a
# private Xvfb screen, and a few seconds after the start a screenshot of it
# goes to build/screenshot.png (the path is printed); the window is then
# closed (Alt+F4) so the command ends. The silent modes need no display.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
"$here/scripts/build.sh" >/dev/null
export WINEPREFIX=${WINEPREFIX:-$build/wine/user}
user_locale=${LC_ALL:-${LC_CTYPE:-${LANG:-}}}
source "$here/scripts/wine-env.sh"
# The window speaks the language of your locale when that is a UTF-8 locale
# this machine has; otherwise English (C.UTF-8, which wine-env.sh sets).
case "${user_locale,,}" in
  *.utf-8 | *.utf8)
    if locale -a 2>/dev/null | grep -qix "$(sed -E 's/\.utf-?8$/.utf8/I' <<<"$user_locale")"; then
      export LC_ALL=$user_locale
    fi
    ;;
esac
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "making the Wine prefix $WINEPREFIX"
  "$here/scripts/wine-prefix.sh" "$WINEPREFIX"
fi
setup_exe=$build/VelmoraDpsMeter-Setup.exe
screenshot=$build/screenshot.png
shot_after=${VELMORA_SHOT_AFTER:-3}  # seconds from the window's first appearance

# Whether the program opens its window for these arguments: not with a
# silent option (/S, /quiet, /silent, also with '-', any letter case) and not
# in the uninstaller's clean-up mode.
opens_window() {
  local arg
  for arg in "$@"; do
    case "${arg,,}" in
      [-/]s | [-/]quiet | [-/]silent | [-/]_cleanup) return 1 ;;
    esac
  done
  return 0
}

# The private screen goes once the prefix's Wine processes have been ended:
# a process that loses its X server prints "X connection broken".
xvfb_pid=
stop_private_display() {
  [ -n "$xvfb_pid" ] || return 0
  wineserver -k 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}

private_display() {
  start_private_xvfb 1920x1080
  if [ -z "$xvfb_pid" ]; then
    echo "run.sh: Xvfb did not start" >&2
    exit 1
  fi
  trap stop_private_display EXIT
}

# The X window of the setup process, once it is shown (empty after 30 s).
setup_window() {
  local pid=$1 id
  for _ in $(seq 300); do
    id=$(xdotool search --all --onlyvisible --pid "$pid" --name 'Velmora DPS Meter by Orvik' 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && { echo "$id"; return; }
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
}

set +e
if ! opens_window "$@" || { [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry >/dev/null 2>&1; }; then
  # Wine prints the first line on every start of a 64-bit-only installation.
  "$here/scripts/without-aslr.sh" wine "$setup_exe" "$@" 2> >(grep -v 'it looks like wine32 is missing' >&2)
  rc=$?
else
  if [ -n "${DISPLAY:-}" ]; then
    echo "the display $DISPLAY does not answer; using a private Xvfb screen"
  fi
  # A Wine server of this prefix that is still up (it stays a few seconds
  # after its last program, a silent run for one) has its desktop without
  # this display, and a window started now would get no OpenGL: end it.
  wineserver -k 2>/dev/null || true
  private_display
  "$here/scripts/without-aslr.sh" wine "$setup_exe" "$@" 2> >(grep -v 'it looks like wine32 is missing' >&2) &
  pid=$!  # wine's own process id, which its X windows carry
  window=$(setup_window "$pid")
  if [ -n "$window" ]; then
    sleep "$shot_after"
    if import -window "$window" "$screenshot" 2>/dev/null; then
      echo "screenshot: $screenshot"
    else
      echo "run.sh: no screenshot could be taken" >&2
    fi
    # Alt+F4 closes the window like a user would; a window that refuses
    # (a job still running) gets a while longer, then its process is ended.
    xdotool key alt+F4 2>/dev/null || true
    for _ in $(seq 150); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$pid" 2>/dev/null
  else
    echo "run.sh: no window appeared" >&2
  fi
  wait "$pid"
  rc=$?
fi
echo "exit code $rc"
exit $rc
