#!/usr/bin/env bash
# without-aslr.sh <command>...: runs the command (exec, so the process id
# stays), and everything it starts, with Linux's address-space randomisation
# off.
#
# Debian's Wine loader has no preloader and is not position-independent: it
# sits at 0x7d000000, and the kernel puts its heap at a random place within
# the low gigabytes, now and then over 0x7ffe0000, where every Windows process
# needs its shared user data page. That process then dies at its first step
# ("failed to map the shared user data: c0000018"), about one start in a few
# thousand, so a suite that starts thousands of them fails every few runs.
# Without randomisation the heap follows the loader and the page is free.
if setarch "$(uname -m)" -R true 2>/dev/null; then
  exec setarch "$(uname -m)" -R "$@"
fi
exec "$@"
