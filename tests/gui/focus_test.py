#!/usr/bin/env python3
"""The window with the keyboard alone.

Tab and Shift+Tab move a focus ring through the install form's controls in
visual order and around; Space presses what has the focus (a check box
toggles); a new screen has the focus on its primary button, so Space right
after the window opens installs; Alt+Space opens the system menu and does
nothing else (its Space presses nothing), and once the menu is closed the
keys work as before.

The ring is found as what changed around a control since the window showed
no ring. A low-vision player has to see it on every control: at least 2
points thick (3 pixels at 150 %), with a contrast of at least 3:1 (WCAG
relative luminance) against the control it surrounds and against the
background beside it, each over a band of that thickness; evenly spaced
around a check box and its label; and the only outline of the folder field."""

import math
import os

import guilib as g
from guilib import expect

# The install form's controls in tab order, with their rectangles (points).
FORM = [
    ("folder field", (323, 202, 728, 234)),
    ("Browse…", (738, 201, 838, 235)),
    ("Desktop shortcut", (323, 257, 443, 283)),
    ("Launch after installation", (323, 291, 474, 317)),
    ("Cancel", (600, 466, 700, 500)),
    ("Install", (708, 466, 838, 500)),
    ("close button", (816, 15, 838, 37)),
]


CHANGED = 12  # a channel that moved by more than this since the window showed no ring


def changed(a, b):
    return max(abs(x - y) for x, y in zip(a, b)) > CHANGED


def ring_at(img, bare, rect, scale=1.0):
    """Whether a ring shows around the control: pixels that changed since
    `bare`, the window without a ring, within 5 points left of it, and within
    5 points of its top edge (a check box's ring lies inside its rectangle's
    top); a neighbour's ring reaches one of those at most."""
    x0, y0, x1, y1 = rect
    px, py = round(x0 * scale), round((y0 + y1) / 2 * scale)
    cx, top = round((x0 + x1) / 2 * scale), round(y0 * scale)
    five = round(5 * scale)
    return (any(changed(img.pixel(px - d, py), bare.pixel(px - d, py)) for d in range(1, five + 1)) and
            any(changed(img.pixel(cx, top + d), bare.pixel(cx, top + d)) for d in range(-five, five)))


def rings(img, bare, scale=1.0):
    return [name for name, rect in FORM if ring_at(img, bare, rect, scale)]


def ring_on(name, bare, scale=1.0):
    return lambda img: rings(img, bare, scale) == [name]


def luminance(rgb):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g_, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g_ + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def longest_run(flags):
    best = run = 0
    for flag in flags:
        run = run + 1 if flag else 0
        best = max(best, run)
    return best


def bare_form(s):
    """The form with the window focused and no ring, the pointer on the bare
    panel: what every ring is found against."""
    w = s.open()
    w.focus()
    bare = w.shot()
    expect(rings(bare, bare, s.scale) == [], "a ring shows before any key")
    return w, bare


def measure_ring(img, bare, name, rect, scale):
    """The ring left of the control, along its middle row: one run of changed
    pixels; the longest band that stands 3:1 off the control (sampled 3
    points inside its left edge) and the band at the ring's outer edge that
    stands 3:1 off the background beyond it. Returns the ratios of those
    bands (their weakest pixels)."""
    x0, y0, x1, y1 = rect
    px, py = round(x0 * scale), round((y0 + y1) / 2 * scale)
    xs = [x for x in range(px - round(10 * scale), px) if changed(img.pixel(x, py), bare.pixel(x, py))]
    expect(xs and xs == list(range(xs[0], xs[-1] + 1)), "%s: the ring is not one band of pixels: %s" % (name, xs))
    ring = [img.pixel(x, py) for x in xs]
    control = img.pixel(px + round(3 * scale), py)
    background = img.pixel(xs[0] - 1, py)
    need = round(2 * scale)
    expect(len(ring) >= need, "%s: the ring is %d px thick" % (name, len(ring)))
    on_control = [contrast(p, control) >= 3 for p in ring]
    expect(longest_run(on_control) >= need,
           "%s: no %d-px band of the ring stands 3:1 off the control %s: %s (%s)"
           % (name, need, control, ring, ["%.2f" % contrast(p, control) for p in ring]))
    outer = 0
    while outer < len(ring) and contrast(ring[outer], background) >= 3:
        outer += 1
    expect(outer >= need, "%s: the ring's outer %d px do not stand 3:1 off the background %s: %s (%s)"
           % (name, need, background, ring, ["%.2f" % contrast(p, background) for p in ring]))
    best_control = max(min(contrast(p, control) for p in ring[i:i + need]) for i in range(len(ring) - need + 1))
    best_background = min(contrast(p, background) for p in ring[:need])
    return best_control, best_background


def ring_gaps(img, bare, rect, scale):
    """The pixels between what a control shows (its pixels off the bare
    panel in `bare`) and the ring's first changed pixel, on each side: left
    and right along the middle row, top and bottom 9 points in."""
    x0, y0, x1, y1 = (round(v * scale) for v in rect)
    shown = [(x, y) for y in range(y0 - 2, y1 + 2) for x in range(x0 - 2, x1 + 2)
             if changed(bare.pixel(x, y), g.WINDOW_BG)]
    left, right = min(x for x, _ in shown), max(x for x, _ in shown)
    top, bottom = min(y for _, y in shown), max(y for _, y in shown)
    mid_y, col = (top + bottom) // 2, left + round(9 * scale)

    def first_change(x, y, dx, dy):
        for n in range(round(12 * scale)):
            if changed(img.pixel(x + dx * (n + 1), y + dy * (n + 1)), bare.pixel(x + dx * (n + 1), y + dy * (n + 1))):
                return n
        raise g.CaseFailed("no ring beside (%d, %d)" % (x, y))
    return {"left": first_change(left, mid_y, -1, 0), "right": first_change(right, mid_y, 1, 0),
            "top": first_change(col, top, 0, -1), "bottom": first_change(col, bottom, 0, 1)}


def ring_looks(s):
    """Tab to each control of the form and measure its ring from pixels."""
    w, bare = bare_form(s)
    scale = s.scale
    w.key("Tab")  # from Install to the close button
    w.wait_until(ring_on("close button", bare, scale), "the ring on the close button")
    faults = []

    def check(what):
        try:
            return what()
        except g.CaseFailed as fault:
            faults.append(str(fault))
    for name, rect in FORM:  # from the close button round to it again
        w.key("Tab")
        img = w.wait_until(ring_on(name, bare, scale), "the ring on %s" % name)
        w.save("focus-ring-%s-%d" % (name.split()[0].strip("…").lower(), round(scale * 100)), img)
        ratios = check(lambda: measure_ring(img, bare, name, rect, scale))
        if ratios:
            print("ring at %d %%: %s: %.2f:1 against the control, %.2f:1 against the background"
                  % (round(scale * 100), name, ratios[0], ratios[1]))
        if name in ("Desktop shortcut", "Launch after installation"):
            gaps = check(lambda: ring_gaps(img, bare, rect, scale))
            print("ring at %d %%: %s: pixels between the box and label and the ring: %s"
                  % (round(scale * 100), name, gaps))
            if gaps and max(gaps.values()) - min(gaps.values()) > max(1, round(scale)):
                faults.append("%s: the ring is not evenly spaced around the box and its label: %s" % (name, gaps))
        if name == "folder field":
            x0, y0, x1, y1 = rect
            edge = (math.ceil(x0 * scale), round((y0 + y1) / 2 * scale))  # its first whole pixel
            if changed(img.pixel(*edge), bare.pixel(*edge)):
                faults.append("the folder field's edge changed with the ring: a second outline (%s, was %s)"
                              % (img.pixel(*edge), bare.pixel(*edge)))
    expect(not faults, "; ".join(faults))


def ring_looks_150(s):
    result = s.wine(["reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                     "/d", "144", "/f"])
    expect(result.returncode == 0, "LogPixels could not be set")
    s.scale = 1.5
    ring_looks(s)


def tab_order(s):
    w, bare = bare_form(s)
    w.save("focus-no-ring", bare)
    # The form starts on Install: Tab goes on to the close button, then
    # wraps around to the folder field.
    w.key("Tab")
    w.wait_until(ring_on("close button", bare), "the ring on the close button after the first Tab")
    for name, _ in FORM:
        w.key("Tab")
        img = w.wait_until(ring_on(name, bare), "the ring on %s" % name)
        if name == "Desktop shortcut":
            w.save("focus-tab-desktop-shortcut", img)
    for name, _ in reversed(FORM[:-1]):
        w.key("shift+Tab")
        w.wait_until(ring_on(name, bare), "Shift+Tab back to %s" % name)
    w.key("ctrl+Tab")
    w.settle()
    expect(rings(w.shot(), bare) == ["folder field"], "Ctrl+Tab moved the focus or opened something")


def space_toggles(s):
    w, bare = bare_form(s)
    for _ in range(3):  # from Install: the close button, the field, Browse…
        w.key("Tab")
    w.wait_until(ring_on("Browse…", bare), "the ring on Browse…")
    w.key("Tab")
    w.wait_until(ring_on("Desktop shortcut", bare), "the ring on Desktop shortcut")
    before = w.shot().crop(323, 257, 347, 283)
    w.key("space")
    w.wait_until(lambda img: img.crop(323, 257, 347, 283).data != before.data, "the check box to change")
    w.key("Return")  # Enter still presses the primary button
    w.wait_until(g.is_finished, "Enter to install")
    expect(os.path.exists(s.linux_path(s.start_menu_link)), "no Start-menu shortcut")
    expect(not os.path.exists(s.linux_path(s.desktop_link)), "Space did not untick Desktop shortcut")


def primary_focused(s):
    """Space without a Tab before it presses the primary button: the screen
    put the focus there, for a mouse user without a ring."""
    w = s.open()
    w.focus()
    w.key("space")
    w.wait_until(g.is_finished, "Space to install")
    expect(bool(s.registry_values()), "the Finished screen shows, but nothing is registered")
    w.focus(after_launch=True)
    w.key("space")  # the only button, Done
    expect(w.wait_exit() == 0, "Space on Done: exit code %s" % w.proc.returncode)


def thread_state(s, w):
    out = s.wine([os.environ["VELMORA_THREAD_STATE"], w.name]).stdout.split()
    expect(len(out) >= 4, "thread_state said %r" % out)
    return dict(zip(out[0::2], out[1::2]))


def alt_space(s):
    w = s.open()
    w.focus()
    w.key("alt")
    w.settle()
    expect(thread_state(s, w)["menu"] == "0", "a bare Alt opened a menu")
    w.key("alt+space")
    g.wait_for(lambda: thread_state(s, w)["menu"] == "1", "the system menu after Alt+Space")
    # As on Windows, the first Escape closes the menu, the second leaves the
    # menu mode.
    w.key("Escape")
    w.key("Escape")
    g.wait_for(lambda: thread_state(s, w)["menu"] == "0", "the menu mode to end after two Escapes")
    expect(w.alive(), "Escape in the menu closed the window")
    # It is the system menu: its Close closes the window.
    w.key("alt+space")
    g.wait_for(lambda: thread_state(s, w)["menu"] == "1", "the system menu after Alt+Space again")
    w.key("c")
    expect(w.wait_exit() == 0, "the system menu's Close: exit code %s" % w.proc.returncode)


def open_and_close_system_menu(s, w):
    """Alt+Space, then the two Escapes that leave the menu mode."""
    w.key("alt+space")
    g.wait_for(lambda: thread_state(s, w)["menu"] == "1", "the system menu after Alt+Space")
    w.key("Escape")
    w.key("Escape")
    g.wait_for(lambda: thread_state(s, w)["menu"] == "0", "the menu mode to end after two Escapes")
    w.settle()


def alt_space_on_install(s):
    """Alt+Space with the focus on Install opens the menu and nothing else;
    afterwards Space presses Install as before."""
    w = s.open()
    w.focus()
    open_and_close_system_menu(s, w)
    expect(g.is_install_form(w.shot()), "Alt+Space left the install form")
    expect(not s.registry_values(), "Alt+Space on Install installed")
    w.key("space")
    w.wait_until(g.is_finished, "Space to install after the menu closed")


def alt_space_on_check_box(s):
    """Alt+Space with the focus on a check box leaves it as it was; then Tab,
    Shift+Tab, Space and Enter work as before the menu."""
    def ticked(img):
        """The mark's bright strokes inside the box (hovered or not)."""
        return any(min(img.pixel(x, y)) > 200 for x in range(326, 340) for y in range(264, 277))
    w, bare = bare_form(s)
    for _ in range(4):  # from Install: the close button, the field, Browse…, Desktop shortcut
        w.key("Tab")
    expect(ticked(w.wait_until(ring_on("Desktop shortcut", bare), "the ring on Desktop shortcut")),
           "Desktop shortcut starts unticked")
    open_and_close_system_menu(s, w)
    img = w.shot()
    expect(ticked(img), "Alt+Space toggled Desktop shortcut")
    expect(rings(img, bare) == ["Desktop shortcut"], "the menu moved the focus: %s" % rings(img, bare))
    w.key("Tab")
    w.wait_until(ring_on("Launch after installation", bare), "Tab after the menu closed")
    w.key("shift+Tab")
    w.wait_until(ring_on("Desktop shortcut", bare), "Shift+Tab after the menu closed")
    w.key("space")
    w.wait_until(lambda img: not ticked(img), "Space to untick Desktop shortcut after the menu closed")
    w.key("Return")
    w.wait_until(g.is_finished, "Enter to install after the menu closed")
    expect(os.path.exists(s.linux_path(s.start_menu_link)), "no Start-menu shortcut")
    expect(not os.path.exists(s.linux_path(s.desktop_link)), "Desktop shortcut was ticked after all")


if __name__ == "__main__":
    g.main({
        "tab-order": tab_order,
        "space-toggles": space_toggles,
        "primary-focused": primary_focused,
        "alt-space": alt_space,
        "alt-space-on-install": alt_space_on_install,
        "alt-space-on-check-box": alt_space_on_check_box,
        "ring-looks": ring_looks,
        "ring-looks-150": ring_looks_150,
    })
