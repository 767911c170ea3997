#!/usr/bin/env bash
# Starts and stops what a test run shares: a private X display (Wine starts
# every GUI-subsystem process about 0.3 s faster with one) and a fresh Wine
# prefix, copied from a template that is made once and kept.
#
#   session.sh start <wine root>   |   session.sh stop <wine root>
set -eu
action=$1
root=$2
mkdir -p "$root"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"

make_template() {
  local stamp; stamp="$(wine --version 2>/dev/null) $(sha1sum "$(dirname "$0")/../../scripts/wine-prefix.sh" | cut -c1-12)"
  if [ -f "$root/template/.stamp" ] && [ "$(cat "$root/template/.stamp")" = "$stamp" ]; then
    return
  fi
  rm -rf "$root/template"
  "$(dirname "$0")/../../scripts/wine-prefix.sh" "$root/template"
  echo "$stamp" > "$root/template/.stamp"
}

start_display() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    setsid Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    echo $! > "$root/xvfb.pid"
    for _ in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && { echo ":$n" > "$root/display"; return; }
      sleep 0.1
    done
    kill "$(cat "$root/xvfb.pid")" 2>/dev/null || true
  done
  echo "session: no X display could be started; tests run without one" >&2
}

stop_all() {
  for p in "$root/run" "$root"/own/*; do
    [ -d "$p" ] && WINEPREFIX="$p" wineserver -k 2>/dev/null || true
  done
  if [ -f "$root/xvfb.pid" ]; then
    kill "$(cat "$root/xvfb.pid")" 2>/dev/null || true
    rm -f "$root/xvfb.pid"
  fi
  rm -f "$root/display"
}

case $action in
  start)
    stop_all
    make_template
    rm -rf "$root/run" "$root/own"
    cp -a "$root/template" "$root/run"
    if command -v Xvfb >/dev/null; then start_display; fi
    # Start the run prefix's wineserver now, so the first tests do not all race to do it.
    WINEPREFIX="$root/run" DISPLAY="$(cat "$root/display" 2>/dev/null || true)" wine cmd /c exit 0 >/dev/null 2>&1 || true
    ;;
  stop)
    stop_all
    ;;
  *)
    echo "usage: $0 start|stop <wine root>" >&2
    exit 2
    ;;
esac
