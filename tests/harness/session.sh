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
source "$(dirname "$0")/../../scripts/wine-env.sh"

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
  start_private_xvfb 1920x1080
  if [ -z "$xvfb_pid" ]; then
    echo "session: no X display could be started; tests run without one" >&2
    return
  fi
  echo "$xvfb_pid" > "$root/xvfb.pid"
  echo "$DISPLAY" > "$root/display"
}

stop_all() {
  for p in "$root/run" "$root"/own/*; do
    [ -d "$p" ] && WINEPREFIX="$p" wineserver -k 2>/dev/null || true
  done
  # Small drives of runs that were killed before they could unmount them.
  for d in "$root"/small/*; do
    if [ -d "$d" ] && mountpoint -q "$d"; then umount "$d" 2>/dev/null || umount -l "$d" || true; fi
    rmdir "$d" 2>/dev/null || true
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
