#!/usr/bin/env python3
"""The window among other processes of the program: one window at a time, the
transaction lock that another setup holds, and closing a running application
without freezing the window.

- A second start of the program while its window is open brings that window
  to the front and exits with 0, whatever mode it was started in; when the
  first start shows no window within 5 s, the second opens its own.
- While another setup's transaction holds the lock (hold_mutex stands in for
  it), the window's job waits with the progress screen up, before its first
  step; it goes on when the lock comes free, and after a minute it gives up
  on the Failure screen, having changed nothing.
- "Close the program" waits for an application that ignores the quit request
  (the fake application, up to 8 s before it is ended): the window keeps
  drawing and answering meanwhile, refuses to close, and its controls do
  nothing, so no click is carried out later where the pointer then is."""

import os
import subprocess
import time

import guilib as g
from guilib import expect

CLOSE_PROGRAM_BUTTON = (766, 386)
WINDOW_MUTEX = "Local\\VelmoraDpsMeterByOrvik.Setup.Window"


def setup_windows(s):
    return s.x("search", "--onlyvisible", "--name", "^Velmora DPS Meter by Orvik").stdout.split()


def nothing_installed(s):
    return not os.path.exists(s.linux_path(s.install_dir)) and s.registry_values() == {}


def second_start_brings_the_window_forward(s):
    w = s.open()
    # The stand-in application, started from the build, takes the foreground.
    app = s.spawn([os.environ["VELMORA_APP_EXE"]])
    s.foreground_helper(["--shown", g.app_window()], "the application's window to show")
    for args in ([], ["/uninstall"]):
        s.foreground_helper([g.app_window()], "the application to have the foreground")
        second = s.spawn([s.setup_exe] + args, env={"LC_ALL": g.LOCALES["en"]})
        try:
            code = second.wait(timeout=20)
        except subprocess.TimeoutExpired:
            raise g.CaseFailed("the second start %s is still running 20 s later" % args)
        expect(code == 0, "the second start %s exited with %d" % (args, code))
        expect(len(setup_windows(s)) == 1, "%d setup windows are shown" % len(setup_windows(s)))
        s.foreground_helper([w.name], "the open window to come to the front")
        expect(w.alive(), "the open window went away")
        # Give the foreground back to the application for the next start.
        xid = s.x("search", "--onlyvisible", "--name", g.app_window()).stdout.split()[0]
        s.x("mousemove", "--window", xid, "60", "60", "click", "1")
    app.kill()
    w.focus()
    w.key("Escape")
    expect(w.wait_exit() == 0, "Escape: exit code %s" % w.proc.returncode)


def second_start_opens_a_window_when_the_first_shows_none(s):
    """An earlier start that holds the window object but never shows its
    window (stuck while opening it; hold_mutex stands in for it): a second
    start looks for that window for 5 s, then opens one of its own rather than
    leave the player with none."""
    holder = s.spawn([os.environ["VELMORA_HOLD_MUTEX"], WINDOW_MUTEX], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    expect(holder.stdout.readline().strip() == b"held", "hold_mutex could not hold the window object")
    started = time.monotonic()
    w = s.open()
    waited = time.monotonic() - started
    expect(waited >= 5, "the window opened after %.1f s, before the first start's wait was over" % waited)
    expect(len(setup_windows(s)) == 1, "%d setup windows are shown" % len(setup_windows(s)))
    holder.stdin.close()
    holder.wait(timeout=20)
    w.focus()
    w.key("Escape")
    expect(w.wait_exit() == 0, "Escape: exit code %s" % w.proc.returncode)


def waiting_at_the_start(img):
    """The progress screen before the job's first step: the bar's fill is its
    rounded minimum (10 points), not the 0.05 of the first step (26 points)."""
    return g.is_running(img) and img.pixel(325, 162) == g.ACCENT and img.pixel(340, 162) == g.DEEP_BG


def window_job_waits_for_the_lock(s):
    holder = s.hold_lock()
    w = s.open()
    w.click(*g.PRIMARY_PROBE)
    w.wait_until(g.is_running, "the progress screen", timeout=5)
    deadline = time.monotonic() + 2
    while time.monotonic() < deadline:
        expect(waiting_at_the_start(w.shot()), "the job went past its start while another setup held the lock")
        time.sleep(0.2)
    expect(nothing_installed(s), "the job wrote something while another setup held the lock")
    holder.release()
    w.wait_until(g.is_finished, "the Finished screen once the lock came free")
    expect(s.registry_values().get("InstallLocation") == s.install_dir, "not registered after the install")
    w.click(*g.PRIMARY_PROBE)  # Done
    expect(w.wait_exit() == 0, "Done: exit code %s" % w.proc.returncode)


def window_job_gives_up_after_a_minute(s):
    s.hold_lock()
    w = s.open()
    w.click(*g.PRIMARY_PROBE)
    started = time.monotonic()
    w.wait_until(waiting_at_the_start, "the progress screen, waiting", timeout=5)
    w.save_at_rest("running-waiting-for-another-setup")
    w.wait_until(g.is_failure, "the Failure screen after a minute", timeout=90)
    expect(time.monotonic() - started >= 59, "gave up after %.1f s" % (time.monotonic() - started))
    w.save_at_rest("failure-another-setup")
    expect(nothing_installed(s), "something was installed although the lock was never free")
    w.click(*g.PRIMARY_PROBE)  # Close
    expect(w.wait_exit() == 0, "Close: exit code %s" % w.proc.returncode)


def cover(s, w, x0, y0, x1, y1):
    """An X window of another program over the rectangle; returns its process."""
    ax, ay = w.absolute(x0, y0)
    width, height = w.pixel_of(x1 - x0, y1 - y0)
    proc = subprocess.Popen(["xmessage", "-geometry", "%dx%d+%d+%d" % (width, height, ax, ay), "-bg", "magenta",
                             "-fg", "magenta", "cover"], env=s.env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    s.processes.append(proc)
    return proc


def close_program_keeps_the_window_drawing(s):
    s.silent_install()
    app_exe = s.install_dir + "\\velmora-dps-meter.exe"
    with open(os.environ["VELMORA_FAKE_APP"], "rb") as src, open(s.linux_path(app_exe), "wb") as dst:
        dst.write(src.read())
    fake = s.spawn([app_exe, "--ignore-quit"])
    w = s.open()
    w.wait_until(lambda i: g.close_to(i.pixel(*g.RUNNING_BOX), g.RUNNING_BOX_FILL, 2), "the running-application box")
    w.click(*CLOSE_PROGRAM_BUTTON)
    clicked = time.monotonic()

    # Another window goes over part of the form and away again: the window
    # draws the uncovered part anew while the application is still waited for.
    # (A screenshot of the window shows its covered part black.)
    covering = cover(s, w, 250, 250, 450, 350)
    w.wait_until(lambda i: i.pixel(*g.PANEL_GAP) != g.WINDOW_BG, "the covering window", timeout=5)
    covering.kill()
    covering.wait()
    img = w.wait_until(lambda i: i.pixel(*g.PANEL_GAP) == g.WINDOW_BG, "the window to draw the uncovered part",
                       timeout=5)
    expect(fake.poll() is None, "the window drew again only %.1f s after the click, when the application had "
           "already been ended" % (time.monotonic() - clicked))
    w.save("closing-app", img)
    expect(g.close_cross_colour(img) is None, "the close button is drawn while the application is closed")
    expect(g.close_to(img.pixel(*g.RUNNING_BOX), g.RUNNING_BOX_FILL, 2), "the form changed while the application is closed")
    expect(not g.has_secondary_button(img), "Cancel is not drawn disabled while the application is closed")

    # Nothing the user does now is carried out, now or later.
    w.key("alt+F4")
    w.key("Escape")
    w.click(*g.SECONDARY_PROBE)  # Cancel
    w.click(*CLOSE_PROGRAM_BUTTON)
    expect(fake.poll() is None, "the application was ended within %.1f s" % (time.monotonic() - clicked))
    expect(w.alive() and w.mapped(), "the window closed while the application was closed")

    g.wait_for(lambda: fake.poll() is not None, "the application to be ended", timeout=20)
    w.wait_until(lambda i: i.pixel(*g.RUNNING_BOX) == g.WINDOW_BG and i.pixel(*g.PRIMARY_PROBE) == g.ACCENT,
                 "the box to go and the Install button to be enabled")
    w.settle()  # every click and key above has had its frame
    expect(g.close_cross_colour(w.shot()) is not None, "no close button after the application was closed")
    w.click(*g.SECONDARY_PROBE)  # Cancel
    expect(w.wait_exit() == 0, "Cancel: exit code %s" % w.proc.returncode)


if __name__ == "__main__":
    g.main({
        "second-start": second_start_brings_the_window_forward,
        "second-start-without-first-window": second_start_opens_a_window_when_the_first_shows_none,
        "lock-released": window_job_waits_for_the_lock,
        "lock-timeout": window_job_gives_up_after_a_minute,
        "close-program": close_program_keeps_the_window_drawing,
    })
