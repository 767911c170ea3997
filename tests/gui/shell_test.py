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
    # one.
    w.click(*g.LAUNCH_BOX)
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


def small_screen_running_app(lang):
    """The update form with the running-application box on an 800 x 480
    screen: the box ends well above Cancel and Update (whose top is at 426),
    and "Close the program" lies inside the box."""
    def case(s):
        s.silent_install()
        s.spawn([s.install_dir + "\\velmora-dps-meter.exe"])
        g.wait_for(lambda: s.app_window_shown(), "the application's window")
        w = s.open(lang=lang)
        w.move(*g.PANEL_GAP)

        def box_rows(img):
            """The rows where the box's fill shows at its left edge."""
            return [y for y in range(200, 480) if close_to(img.pixel(328, y), g.RUNNING_BOX_FILL, 2)]
        img = w.wait_until(box_rows, "the running-application box")
        w.save("small-screen-running-app-" + lang, img)
        top, bottom = box_rows(img)[0], box_rows(img)[-1]
        while bottom < 479 and img.pixel(400, bottom + 1) != g.WINDOW_BG:
            bottom += 1  # its border
        expect(bottom < 426 - 6, "%s: the running-application box reaches y %d, the buttons start at 426" % (lang, bottom))
        for y in range(bottom + 1, 426):
            expect(img.pixel(400, y) == g.WINDOW_BG and img.pixel(760, y) == g.WINDOW_BG,
                   "%s: something between the box and the buttons at y %d" % (lang, y))
        middle = (top + bottom) // 2
        # The box's right border runs uninterrupted past the button's rows.
        border = [img.pixel(777, y) for y in range(middle - 12, middle + 12)]
        expect(all(close_to(p, border[0], 8) and p != g.WINDOW_BG for p in border),
               "%s: the box's right edge is crossed: %s" % (lang, border))
        w.click(640 - 50, 443)  # Cancel, left of the primary button
        expect(w.wait_exit() == 0, "Cancel: exit code %s" % w.proc.returncode)
    return case


def old_opengl(version, glsl=None, extensions=None):
    def case(s):
        env = {"MESA_GL_VERSION_OVERRIDE": version, "WINEDEBUG": "err+all,fixme-all,+debugstr"}
        if glsl:
            env["MESA_GLSL_VERSION_OVERRIDE"] = glsl
        if extensions:
            env["MESA_EXTENSION_OVERRIDE"] = extensions
        w = s.open(env=env)
        expect("velmora-startup renderer-opengl2 " in g.error_output(w.proc),
               "OpenGL %s: not drawn with the fixed-function renderer; it said: %s" % (version, g.error_output(w.proc)))
        img = w.save_at_rest("opengl-" + version)
        for point, expected, what in [(g.PRIMARY_PROBE, g.ACCENT, "primary button"), (g.FIELD_PROBE, g.DEEP_BG, "folder field"),
                                      ((600, 52), white_over(g.WINDOW_BG, 22), "separator"),
                                      (g.CLOSE_CENTRE, g.MUTED_TEXT, "close cross")]:
            got = img.pixel(*point)
            expect(close_to(got, expected, 30 if what == "close cross" else 1), "%s at %s: %s" % (what, point, got))
        # The banner picture is drawn as it is, its sky and its moon (a
        # picture the renderer refused draws white, or nothing at all).
        diff = g.banner_difference(img)
        expect(diff < 2.0, "the banner differs from the picture by %.2f per channel" % diff)
        # The heading is text, not boxes: its glyphs' bodies in TextColor and
        # the panel between them (a refused atlas draws solid rectangles).
        heading = img.pixels(323, 85, 513, 111)
        strokes = g.text_pixels(heading, g.TEXT_COLOR, g.WINDOW_BG)
        panel = sum(p == g.WINDOW_BG for p in heading)
        expect(strokes > 300 and panel > len(heading) // 2,
               "the heading: %d pixels of text, %d of panel out of %d" % (strokes, panel, len(heading)))
        w.click(*g.LAUNCH_BOX)  # no launch
        w.click(*g.PRIMARY_PROBE)
        w.wait_until(g.is_finished, "the Finished screen")
        w.key("Escape")
        expect(w.wait_exit() == 0, "Escape on Finished: exit code %s" % w.proc.returncode)
    return case


if __name__ == "__main__":
    g.main({"dpi-150": dpi_150, "small-screen": small_screen, "click-then-move": click_then_move,
            "small-screen-running-app-en": small_screen_running_app("en"),
            "small-screen-running-app-ru": small_screen_running_app("ru"),
            "opengl-2.1": old_opengl("2.1", "120"),
            # Windows' generic renderer: OpenGL 1.1, textures of power-of-two sides only.
            "opengl-1.1": old_opengl("1.1", extensions="-GL_ARB_texture_non_power_of_two"),
            # OpenGL 3.0 whose shading language is too old for the OpenGL 3 renderer.
            "opengl-3.0-glsl-1.20": old_opengl("3.0", "120")},
           screens={"small-screen": "800x480", "small-screen-running-app-en": "800x480",
                    "small-screen-running-app-ru": "800x480"})
