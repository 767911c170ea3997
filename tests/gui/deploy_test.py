#!/usr/bin/env python3
"""The window started the way deployment scripts and package managers start
it: /dir= names the folder of a first install in the window, and /passive runs
an install or uninstall without questions from start to exit code: the
progress screen at once, Finished closing by itself, a failure waiting for
its Close button, and the exit codes of the silent runs."""

import os
import time

import guilib as g
from guilib import expect

CHOSEN = "C:\\Games\\Velmora DPS Meter"
LOG = "C:\\passive.log"


def installed_in(s, folder):
    app = s.linux_path(folder + "\\velmora-dps-meter.exe")
    return os.path.isfile(app) and s.registry_values().get("InstallLocation") == folder


def log_lines(s):
    with open(s.linux_path(LOG), encoding="utf-8") as f:
        return [line.rstrip("\r\n") for line in f]


def dir_window(s):
    w = s.open(["/dir=" + CHOSEN])
    img = w.shot()
    expect(g.is_install_form(img), "the window does not open on the install form")
    w.click(*g.LAUNCH_BOX)  # nothing to start afterwards
    w.click(*g.PRIMARY_PROBE)
    w.wait_until(g.is_finished, "the Finished screen")
    expect(installed_in(s, CHOSEN), "the install did not go to the folder of /dir=")
    expect(not os.path.exists(s.linux_path(s.install_dir)), "the default folder was used too")
    w.click(*g.SECONDARY_PROBE)  # Done, left of Launch
    expect(w.wait_exit() == 0, "Done: exit code %s" % w.proc.returncode)


def passive_install(s):
    # Another setup's transaction holds the lock: the job waits for it with
    # its progress screen up, which is what a case can look at without a
    # race; Finished lasts two seconds only (the ui tests hold it to them).
    lock = s.hold_lock()
    try:
        w = s.open(["/passive", "/dir=" + CHOSEN, "/log=" + LOG])
        img = w.wait_until(g.is_running, "the progress screen, without a click")
        w.save("passive-running", img)
        expect(g.close_cross_colour(img) is None, "a close button while the job runs")
        expect(not g.has_secondary_button(img) and not g.is_install_form(img), "questions on the progress screen")
    finally:
        lock.release()
    code = w.wait_exit(timeout=30)
    expect(code == 0, "exit code %s" % code)
    expect(installed_in(s, CHOSEN), "not installed into the folder of /dir=")
    expect(os.path.isfile(s.linux_path(s.desktop_link)), "no desktop shortcut, as a silent install makes one")
    expect(not s.app_window_shown(), "the application was started without /run")
    lines = log_lines(s)
    expect(any(line.endswith("Velmora DPS Meter by Orvik %s is installed." % os.environ["VELMORA_VERSION"])
               for line in lines), "the log has no Finished line: %r" % lines[-3:])
    expect(lines and lines[-1].endswith("exit code 0"), "the log does not end with the exit code: %r" % lines[-3:])


def passive_running_app(s):
    """An update while the application runs: it is closed as the silent
    install closes it, and the update goes on."""
    s.silent_install()
    s.spawn([s.install_dir + "\\velmora-dps-meter.exe"])
    g.wait_for(lambda: s.app_window_shown(), "the application's window")
    w = s.open(["/passive"])
    img = w.wait_until(g.is_running, "the progress screen while the application is given time to quit")
    w.save("passive-app-running", img)
    expect(g.close_cross_colour(img) is None, "a close button while the job runs")
    code = w.wait_exit(timeout=60)
    expect(code == 0, "exit code %s" % code)
    expect(not s.app_window_shown(), "the application still runs")


def passive_failure(s):
    """A held application file: the update fails, the Failure screen shows
    Close, which ends it sooner, and the run exits with 1; left alone, the
    screen closes by itself after ten seconds, also with 1."""
    s.silent_install()
    holder = s.hold(s.install_dir + "\\velmora-dps-meter.exe")
    try:
        w = s.open(["/passive", "/log=" + LOG])
        img = w.wait_until(g.is_failure, "the Failure screen", timeout=30)
        w.save("passive-failure", img)
        time.sleep(3)
        expect(w.alive(), "the Failure screen closed within three seconds")
        w.click(*g.PRIMARY_PROBE)  # Close
        code = w.wait_exit()
        expect(code == 1, "Close after a failure: exit code %s" % code)
        w = s.open(["/passive", "/log=" + LOG])
        w.wait_until(g.is_failure, "the Failure screen", timeout=30)
        code = w.wait_exit(timeout=30)
    finally:
        holder.release()
    expect(code == 1, "a failure left alone: exit code %s" % code)
    lines = log_lines(s)
    expect(any("Something went wrong: " in line and "velmora-dps-meter.exe" in line for line in lines),
           "the log has no failure line: %r" % lines[-3:])
    expect(lines[-1].endswith("exit code 1"), "the log does not end with exit code 1: %r" % lines[-1:])


def passive_uninstall(s):
    s.silent_install()
    lock = s.hold_lock()  # the window is found while the job waits for it
    try:
        w = s.open(["/uninstall", "/passive"], exe=s.install_dir + "\\uninstall.exe")
        w.wait_until(g.is_running, "the uninstall's progress screen")
    finally:
        lock.release()
    code = w.wait_exit(timeout=30)
    expect(code == 0, "exit code %s" % code)
    expect(s.registry_values() == {}, "the uninstall key is still there")
    g.wait_for(lambda: not os.path.exists(s.linux_path(s.install_dir)), "the install folder to go")
    # Nothing installed any more: the window says so and exits with 2.
    w = s.open(["/uninstall", "/passive"])
    w.wait_until(g.is_failure, "the not-installed screen")
    w.focus()
    w.key("Return")
    code = w.wait_exit()
    expect(code == 2, "nothing to uninstall: exit code %s" % code)


if __name__ == "__main__":
    g.main({
        "dir-window": dir_window,
        "passive-install": passive_install,
        "passive-running-app": passive_running_app,
        "passive-failure": passive_failure,
        "passive-uninstall": passive_uninstall,
    })
