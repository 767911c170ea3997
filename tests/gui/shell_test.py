#!/usr/bin/env python3
"""The native window around the screens: its size and place on screens of
other sizes and scales, and the pointer arriving in logical points.

At a DPI scale of 1.5 (Wine's LogPixels 144) the window is 1290 x 780 pixels,
centred, and everything in it is drawn 1.5 times larger: a probe at point p
looks at pixel 1.5 p, and the pointer at pixel 1.5 p acts on point p. On a
screen smaller than 860 x 520 the window takes the whole screen and lays the
screens out in that size."""

import os
import signal

import guilib as g
from guilib import close_to, expect, white_over


def geometry(s, w):
    out = s.x("getwindowgeometry", w.xid).stdout
    size = next(line.split()[1] for line in out.splitlines() if "Geometry:" in line)
    width, height = size.split("x")
    return w.position(), (int(width), int(height))


def dpi_150(s):
    result = s.wine(["reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                     "/d", "144", "/f"])
    expect(result.returncode == 0, "LogPixels could not be set")
    s.scale = 1.5
    w = s.open()
    where, size = geometry(s, w)
    expect(size == (1290, 780) and where == (315, 150), "window at %s, %s" % (where, size))
    w.move(*g.PANEL_GAP)
    img = w.shot()
    w.save("dpi-150", img)

    def probe(point, expected, what, tolerance=0):
        got = img.pixel(*w.pixel_of(*point))
        expect(close_to(got, expected, tolerance), "%s at point %s: %s, not %s" % (what, point, got, expected))
    probe(g.PRIMARY_PROBE, g.ACCENT, "primary button")
    probe((838 + 2, 483), g.WINDOW_BG, "right of the primary button")
    probe(g.FIELD_PROBE, g.DEEP_BG, "folder field")
    probe((600, 52), white_over(g.WINDOW_BG, 22), "separator")
    probe(g.CLOSE_CENTRE, g.MUTED_TEXT, "close cross", 30)
    # The pointer in points: hovering point (827, 26) lights the cross.
    w.move(*g.CLOSE_CENTRE)
    cross = w.pixel_of(819, 18)
    w.wait_until(lambda i: close_to(i.pixel(*cross), white_over(g.WINDOW_BG, 28), 1), "the close button's hover")
    w.click(*g.PRIMARY_PROBE)
    icon = w.pixel_of(*g.STATUS_ICON)
    w.wait_until(lambda i: close_to(i.pixel(*icon), g.ACCENT, 2), "the Finished screen")
    before = w.position()
    w.drag(150, 200, 100, 60)
    moved = tuple(a - b for a, b in zip(w.position(), before))
    expect(moved[0] > 100 and moved[1] > 60, "a banner drag of 150 x 90 pixels moved the window by %s" % (moved,))
    w.focus(after_launch=True)
    w.key("Return")
    expect(w.wait_exit() == 0, "Done: exit code %s" % w.proc.returncode)


def small_screen(s):
    w = s.open()
    where, size = geometry(s, w)
    expect(size == (800, 480) and where == (0, 0), "window at %s, %s on an 800 x 480 screen" % (where, size))
    w.move(*g.PANEL_GAP)
    img = w.shot()
    w.save("small-screen", img)
    # The button row follows the window's bottom right corner: the column
    # ends 22 points from the right edge and 20 from the bottom.
    for point in [(772, 443), (650, 443)]:
        expect(img.pixel(*point) == g.ACCENT, "no primary button at %s: %s" % (point, img.pixel(*point)))
    expect(img.pixel(780, 443) == g.WINDOW_BG, "the primary button reaches past the column")
    expect(img.pixel(772, 462) == g.WINDOW_BG, "the primary button reaches below the column")
    expect(img.pixel(767, 26) == g.MUTED_TEXT, "no close button at the strip's right end (767, 26)")
    # Without the launch: the application's window would cover part of this
    # one. In the narrower column the intro takes a third line, so the box is
    # one body line lower than on the full-size form.
    w.click(g.LAUNCH_BOX[0], g.LAUNCH_BOX[1] + 21)
    w.click(772, 443)
    img = w.wait_until(lambda i: close_to(i.pixel(*g.STATUS_ICON), g.ACCENT, 2), "the Finished screen")
    expect(close_to(img.pixel(632, 443), white_over(g.WINDOW_BG, 14), 3),
           "Finished offers no Done beside Launch: the launch box was not unticked")


def click_then_move(s):
    """A click on the launch box and a move onto the primary button that the
    window takes in together, as on a busy machine (its process is stopped
    meanwhile): the click acts where it was made, not where the pointer is
    when the window gets to it."""
    w = s.open()
    os.kill(w.proc.pid, signal.SIGSTOP)
    try:
        w.click(*g.LAUNCH_BOX)
        w.move(*g.PRIMARY_PROBE)
    finally:
        os.kill(w.proc.pid, signal.SIGCONT)
    w.settle()
    expect(g.is_install_form(w.shot()), "the click on the launch box pressed the primary button")
    w.click(*g.PRIMARY_PROBE)
    img = w.wait_until(g.is_finished, "the Finished screen")
    expect(g.has_secondary_button(img), "Launch after installation is still ticked: the click went elsewhere")
    w.click(*g.PRIMARY_PROBE)  # Launch
    expect(w.wait_exit() == 0, "Launch: exit code %s" % w.proc.returncode)


def old_opengl(version, glsl=None):
    def case(s):
        env = {"MESA_GL_VERSION_OVERRIDE": version, "WINEDEBUG": "err+all,fixme-all,+debugstr"}
        if glsl:
            env["MESA_GLSL_VERSION_OVERRIDE"] = glsl
        w = s.open(env=env)
        expect("velmora-startup renderer-opengl2 " in g.error_output(w.proc),
               "OpenGL %s: not drawn with the fixed-function renderer; it said: %s" % (version, g.error_output(w.proc)))
        img = w.save_at_rest("opengl-" + version)
        for point, expected, what in [(g.PRIMARY_PROBE, g.ACCENT, "primary button"), (g.FIELD_PROBE, g.DEEP_BG, "folder field"),
                                      ((600, 52), white_over(g.WINDOW_BG, 22), "separator"),
                                      (g.CLOSE_CENTRE, g.MUTED_TEXT, "close cross")]:
            got = img.pixel(*point)
            expect(close_to(got, expected, 30 if what == "close cross" else 1), "%s at %s: %s" % (what, point, got))
        # The banner picture is drawn (the moon, bright, at the top of the banner).
        expect(sum(img.pixel(185, 128)) > 450, "no banner picture: %s" % (img.pixel(185, 128),))
        w.click(*g.LAUNCH_BOX)  # no launch
        w.click(*g.PRIMARY_PROBE)
        w.wait_until(g.is_finished, "the Finished screen")
        w.key("Escape")
        expect(w.wait_exit() == 0, "Escape on Finished: exit code %s" % w.proc.returncode)
    return case


if __name__ == "__main__":
    g.main({"dpi-150": dpi_150, "small-screen": small_screen, "click-then-move": click_then_move, "opengl-2.1": old_opengl("2.1", "120"),
            "opengl-1.1": old_opengl("1.1")}, screens={"small-screen": "800x480"})
