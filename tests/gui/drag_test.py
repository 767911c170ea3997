#!/usr/bin/env python3
"""Moving the window by its drag areas: the banner and the title strip.

A drag there starts the system's move of the window, which then follows the
pointer until the button is released. The move starts once the pointer has
left the press point by the toolkit's drag threshold, so the window travels
the whole way less the first step of the drag. A press and release without
movement, and drags anywhere else, leave the window where it is."""

import time

import guilib as g
from guilib import expect

STEPS = 10

# name, press point (window-relative), pointer travel, whether the window moves
FORM_DRAGS = [
    ("banner", (150, 200), (120, 90), True),
    ("banner, left, up", (40, 480), (-100, -60), True),
    ("title strip", (500, 26), (-150, -100), True),
    ("title strip near the close button", (790, 20), (60, 40), True),
    ("banner click", (150, 200), (0, 0), False),
    ("title strip click", (500, 26), (0, 0), False),
    ("folder field", (500, g.FIELD_PROBE[1]), (100, 50), False),
    ("bare content", (600, 400), (100, 50), False),
    ("panel between banner and column", (310, 300), (80, 60), False),
]
RUNNING_DRAGS = [
    ("title strip where the close button was", (827, 26), (-80, 60), True),
    ("banner", (150, 300), (90, -70), True),
]


def moved_as_expected(travel, moved, moves):
    if not moves:
        return moved == (0, 0)
    for t, m in zip(travel, moved):
        step = abs(t) / STEPS
        # All of the travel less the step that crossed the drag threshold,
        # with one step to spare for a slow frame.
        if not (abs(t) - 2 * step - 1 <= abs(m) <= abs(t)) or (t and (m > 0) != (t > 0)):
            return False
    return True


def final_position(w):
    """The window's position once the drag has been handled."""
    if g.close_cross_colour(w.shot()) is not None:
        w.settle()
        return w.position()
    # No close button while a job runs: wait until the position holds still.
    last, since = w.position(), time.monotonic()
    while time.monotonic() - since < 0.2:
        time.sleep(0.05)
        now = w.position()
        if now != last:
            last, since = now, time.monotonic()
    return last


def run_drags(w, drags):
    for name, point, travel, moves in drags:
        before = w.position()
        w.drag(*point, *travel, steps=STEPS)
        after = final_position(w)
        moved = (after[0] - before[0], after[1] - before[1])
        expect(moved_as_expected(travel, moved, moves),
               "%s: pointer moved %s, window moved %s" % (name, travel, moved))


def form(s):
    w = s.open()
    run_drags(w, FORM_DRAGS)
    expect(g.is_install_form(w.shot()), "a drag changed the screen")


def while_running(s):
    # Another setup's transaction holds the lock, so the job waits with its
    # progress screen up for as long as the drags take (up to a minute).
    s.silent_install()
    w = s.open()
    lock = s.hold_lock()
    w.click(*g.PRIMARY_PROBE)
    w.wait_until(g.is_running, "the progress screen", timeout=5)
    run_drags(w, RUNNING_DRAGS)
    expect(g.is_running(w.shot()), "the job ended while another setup held the lock")
    lock.release()
    w.wait_until(g.is_finished, "the Finished screen")


if __name__ == "__main__":
    g.main({"form": form, "while-running": while_running})
