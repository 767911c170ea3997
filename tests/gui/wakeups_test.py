#!/usr/bin/env python3
"""The window sleeps until input, a timer or a redraw request, so every change
that comes without input has to wake it. Each case leaves the pointer and the
keyboard alone while such a change is due, and fails when the window misses
it:

- watch-under-tooltip: the pointer rests on the close button, whose tooltip
  asks for its own wake-up; the running-application watch must still look
  every 1.5 s and show the box for an application started meanwhile.
- job-ends-mid-drag: the window is being moved (the system's move loop runs,
  the button held) when the job ends; the Finished screen must show before
  the button is released.

The tooltip that must appear while the pointer rests is look.close-tooltip;
the frames that settle input are checked in ui_tests (InputMessages)."""

import time

import guilib as g
from guilib import expect


def box_shown(img):
    return g.close_to(img.pixel(*g.RUNNING_BOX), g.RUNNING_BOX_FILL, 2)


def tooltip_shown(img):
    # Its frame and text, under the close button's right end.
    return any(abs(sum(p) - sum(g.WINDOW_BG)) > 60 for p in img.pixels(808, 48, 858, 80))


def watch_under_tooltip(s):
    s.silent_install()
    w = s.open()
    w.move(*g.CLOSE_CENTRE)
    w.wait_until(tooltip_shown, "the close button's tooltip", timeout=5)
    s.spawn([s.install_dir + "\\velmora-dps-meter.exe"])
    g.wait_for(s.app_window_shown, "the application's window")
    img = w.wait_until(box_shown, "the running-application box while the pointer rests", timeout=6)
    expect(g.close_to(img.pixel(*g.PRIMARY_PROBE), g.blend(g.ACCENT, g.WINDOW_BG, 0.5), 3),
           "the primary button is not dimmed: %s" % (img.pixel(*g.PRIMARY_PROBE),))


def job_ends_mid_drag(s):
    s.silent_install()
    w = s.open()
    lock = s.hold_lock()  # the job waits for another setup's transaction
    w.click(*g.PRIMARY_PROBE)
    w.wait_until(g.is_running, "the progress screen", timeout=5)
    # Press on the banner and move past the drag threshold: the move loop runs
    # until the button goes up.
    ax, ay = w.absolute(150, 200)
    s.x("mousemove", str(ax), str(ay))
    time.sleep(0.05)
    s.x("mousedown", "1")
    for i in range(1, 6):
        s.x("mousemove", str(ax + 8 * i), str(ay + 4 * i))
        time.sleep(0.05)
    # The move loop is running: the window follows the pointer.
    time.sleep(0.5)
    before = w.position()
    s.x("mousemove", str(ax + 70), str(ay + 20))
    time.sleep(0.3)
    after = w.position()
    expect(after[0] - before[0] == 30, "the window did not follow the pointer: %s, then %s" % (before, after))
    try:
        lock.release()
        w.wait_until(g.is_finished, "the Finished screen while the window is held", timeout=8)
    finally:
        s.x("mouseup", "1")
    w.click(*g.PRIMARY_PROBE)  # Done
    expect(w.wait_exit() == 0, "Done: exit code %s" % w.proc.returncode)


if __name__ == "__main__":
    g.main({"watch-under-tooltip": watch_under_tooltip, "job-ends-mid-drag": job_ends_mid_drag})
