#!/usr/bin/env python3
"""While an install or uninstall runs the window cannot be closed: Alt+F4 and
Escape are refused and the close button is not drawn. Once the job has ended,
either way, the window closes again.

A job normally takes well under a second. To catch it running, another
setup's transaction holds the lock (hold_mutex), and the job waits for it
with its progress screen up. Then another process holds the installed
application's file open (hold_file): the job retries replacing or deleting it
every 300 ms, and succeeds once the file is let go, or fails after its ten
attempts when it never is.

A shutdown or log-off is refused the same way: Windows asks the window with
WM_QUERYENDSESSION (sent by end_session, VELMORA_END_SESSION), and the answer
is FALSE while the job runs and TRUE again after it. The reason Windows shows
(ShutdownBlockReasonCreate) cannot be read back under Wine, which has no
ShutdownBlockReasonQuery; the window's logic tests check its text."""

import os
import time

import guilib as g
from guilib import expect


def hold_app_file(s):
    return s.hold(s.install_dir + "\\velmora-dps-meter.exe")


def refuses_to_close(w):
    """Alt+F4 and Escape while the job runs: the window stays, without a close button."""
    img = w.shot()
    expect(g.close_cross_colour(img) is None, "the close button is drawn while the job runs")
    w.key("alt+F4")
    w.key("Escape")
    # A close that is carried out hides the window at once; watch for that
    # for a while. That a refused close does not come back later shows when
    # the job ends.
    deadline = time.monotonic() + 0.4
    while time.monotonic() < deadline:
        expect(w.alive() and w.mapped(), "the window closed while the job ran")
        img = w.shot()
        expect(g.is_running(img), "the job ended while another setup held the lock")
        expect(g.close_cross_colour(img) is None, "the close button is drawn while the job runs")
        time.sleep(0.1)


def session_answer(s):
    """The window's answer to Windows asking whether the session may end."""
    result = s.wine([os.environ["VELMORA_END_SESSION"]])
    expect(result.returncode == 0, "WM_QUERYENDSESSION: %s" % result.stdout.strip())
    return result.stdout.strip()


def check_progress_bar(img, fraction):
    """The bar: 10 points high at y 157 (body 85, heading 26, gap 6, space 40),
    the column's width; Accent
    over the given fraction of it, DeepBg after."""
    for y in (157, 162, 166):
        expect(img.pixel(600, y) == g.DEEP_BG, "no progress track at y %d" % y)
    expect(img.pixel(600, 156) == g.WINDOW_BG and img.pixel(600, 167) == g.WINDOW_BG, "the progress bar is not 10 high")
    expect(img.pixel(836, 162) == g.DEEP_BG and img.pixel(838, 162) == g.WINDOW_BG,
           "the progress track does not end at the column's right edge")
    end = 323 + fraction * 515
    expect(img.pixel(325, 162) == g.ACCENT and img.pixel(int(end) - 2, 162) == g.ACCENT,
           "the progress fill does not reach %.1f" % end)
    expect(img.pixel(int(end) + 2, 162) == g.DEEP_BG, "the progress fill reaches past %.1f" % end)


def closes_after_job(w, end_screen, launched=False):
    img = w.wait_until(end_screen, "the end of the job")
    expect(w.alive() and w.mapped(), "the window closed when the job ended")
    expect(g.close_cross_colour(img) is not None, "no close button after the job")
    expect(session_answer(w.session) == "1", "the session may not end after the job")
    w.focus(after_launch=launched)  # a successful install starts the application, which takes the focus
    w.key("alt+F4")
    expect(w.wait_exit() == 0, "Alt+F4 after the job: exit code %s" % w.proc.returncode)


def start_held_job(s, w):
    """Starts the window's job while another setup holds the lock; checks that
    the window refuses to close meanwhile, then lets the job go on to the
    application's file, which another process holds. Returns that holder."""
    lock = s.hold_lock()
    w.click(*g.PRIMARY_PROBE)
    w.wait_until(g.is_running, "the progress screen", timeout=5)
    refuses_to_close(w)
    expect(session_answer(s) == "0", "the session may end while the job runs")
    holder = hold_app_file(s)
    lock.release()
    return holder


def install_released(s):
    s.silent_install()
    w = s.open()
    holder = start_held_job(s, w)
    # Copying files, waiting for the application's file.
    img = w.wait_until(lambda i: i.pixel(int(323 + 0.05 * 515) - 2, 162) == g.ACCENT, "the progress of 0.05")
    check_progress_bar(img, 0.05)
    w.save_at_rest("running")
    holder.release()
    closes_after_job(w, g.is_finished, launched=True)


def install_failed(s):
    s.silent_install()
    w = s.open()
    holder = start_held_job(s, w)
    w.wait_until(g.is_failure, "the Failure screen after the last attempt")
    w.save_at_rest("failure")
    holder.release()
    closes_after_job(w, g.is_failure)


def uninstall_released(s):
    s.silent_install()
    w = s.open(exe=s.install_dir + "\\uninstall.exe")
    holder = start_held_job(s, w)
    w.save_at_rest("uninstall-running")
    holder.release()
    closes_after_job(w, g.is_finished)


if __name__ == "__main__":
    g.main({
        "install-released": install_released,
        "install-failed": install_failed,
        "uninstall-released": uninstall_released,
    })
