#!/usr/bin/env python3
"""The window with the keyboard alone.

Tab and Shift+Tab move a focus ring through the install form's controls in
visual order and around; Space presses what has the focus (a check box
toggles); a new screen has the focus on its primary button, so Space right
after the window opens installs; Alt+Space opens the system menu and does
nothing else (its Space presses nothing), and once the menu is closed the
keys work as before. The ring
is ImGui's navigation highlight, 2 points wide, 2 to 4 points outside the
control: each case looks for it left of the control's left edge."""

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


def ring_at(img, rect):
    x0, y0, x1, y1 = rect
    return g.close_to(img.pixel(x0 - 3, (y0 + y1) // 2), g.ACCENT, 40)


def rings(img):
    return [name for name, rect in FORM if ring_at(img, rect)]


def ring_on(name):
    return lambda img: rings(img) == [name]


def tab_order(s):
    w = s.open()
    w.focus()
    img = w.shot()
    expect(rings(img) == [], "a ring shows before any key: %s" % rings(img))
    w.save("focus-no-ring", img)
    # The form starts on Install: Tab goes on to the close button, then
    # wraps around to the folder field.
    w.key("Tab")
    w.wait_until(ring_on("close button"), "the ring on the close button after the first Tab")
    for name, _ in FORM:
        w.key("Tab")
        img = w.wait_until(ring_on(name), "the ring on %s" % name)
        if name == "Desktop shortcut":
            w.save("focus-tab-desktop-shortcut", img)
    for name, _ in reversed(FORM[:-1]):
        w.key("shift+Tab")
        w.wait_until(ring_on(name), "Shift+Tab back to %s" % name)
    w.key("ctrl+Tab")
    w.settle()
    expect(rings(w.shot()) == ["folder field"], "Ctrl+Tab moved the focus or opened something")


def space_toggles(s):
    w = s.open()
    w.focus()
    ticked = g.close_to(w.shot().pixel(*g.DESKTOP_BOX), g.TEXT_COLOR, 60)
    for _ in range(3):  # from Install: the close button, the field, Browse…
        w.key("Tab")
    w.wait_until(ring_on("Browse…"), "the ring on Browse…")
    w.key("Tab")
    w.wait_until(ring_on("Desktop shortcut"), "the ring on Desktop shortcut")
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
    w = s.open()
    w.focus()
    for _ in range(4):  # from Install: the close button, the field, Browse…, Desktop shortcut
        w.key("Tab")
    expect(ticked(w.wait_until(ring_on("Desktop shortcut"), "the ring on Desktop shortcut")),
           "Desktop shortcut starts unticked")
    open_and_close_system_menu(s, w)
    img = w.shot()
    expect(ticked(img), "Alt+Space toggled Desktop shortcut")
    expect(rings(img) == ["Desktop shortcut"], "the menu moved the focus: %s" % rings(img))
    w.key("Tab")
    w.wait_until(ring_on("Launch after installation"), "Tab after the menu closed")
    w.key("shift+Tab")
    w.wait_until(ring_on("Desktop shortcut"), "Shift+Tab after the menu closed")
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
    })
