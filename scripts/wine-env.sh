# The environment of every Windows program the scripts and the tests start
# under Wine (sourced, not run).
#
# Wine maps Windows file names to Linux ones through the locale's character
# set: without a UTF-8 locale (a fresh machine or a container often has no
# LANG at all) names outside ASCII cannot be made and such file operations
# fail. C.UTF-8 is on every Debian system; its Windows UI language is
# English. LANGUAGE would override the UI language, so it goes.
export LC_ALL=C.UTF-8
unset LANGUAGE
# Quiet, no .NET or browser engine to install, and no menu builder turning
# the program's shortcuts into desktop entries of the Linux user.
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree=;mshtml=;winemenubuilder.exe=d"}

# start_private_xvfb <width>x<height>: an X screen of the caller's own for the
# windows it starts; exports DISPLAY and sets xvfb_pid (empty when Xvfb could
# not start). Xvfb picks a free display number itself (-displayfd) and writes
# it once it accepts connections. -noreset: an X server resets whenever its
# last client leaves, and turns away a client that connects meanwhile; short
# visits of xdotool before Wine's desktop process holds its connection would
# make Wine find no display.
start_private_xvfb() {
  local fifo number=
  xvfb_pid=
  command -v Xvfb >/dev/null || return 0
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  setsid Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$fifo" </dev/null >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r -t 20 number <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$number" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
    return 0
  fi
  export DISPLAY=":$number"
}
