#!/usr/bin/env python3
"""The folder field's caret as magnifiers, screen readers and input methods
find it: a hidden system caret (GetGUIThreadInfo from another process, as
those tools read it) at the field's caret, in the window's client pixels at
its DPI scale, and none once the field has let the keys go.

The field's text starts 9 points right of its left edge (323); its line of
14-point text sits in the middle of the 32-point field (202 to 234)."""

import os
import time

import guilib as g
from guilib import expect

TEXT_LEFT = 332


def caret(s, w):
    out = s.wine([os.environ["VELMORA_THREAD_STATE"], w.name]).stdout.split()
    expect(len(out) >= 6, "thread_state said %r" % out)
    return None if out[5] == "none" else tuple(int(v) for v in out[5:9])


def follows(s, scale):
    s.scale = scale
    if scale != 1:
        result = s.wine(["reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                         "/d", str(round(96 * scale)), "/f"])
        expect(result.returncode == 0, "LogPixels could not be set")
    w = s.open()
    expect(caret(s, w) is None, "a system caret before the field has the keys")
    w.click(*g.FIELD_PROBE)
    w.key("Home")
    g.wait_for(lambda: caret(s, w) is not None and abs(caret(s, w)[0] - round(TEXT_LEFT * scale)) <= 2,
               "the system caret at the start of the field's text")
    x, y, width, height = caret(s, w)
    expect(abs(y - round(211 * scale)) <= 2, "caret top at %d pixels" % y)
    expect(abs(height - round(14 * scale)) <= 2, "caret %d pixels high" % height)
    w.key("End")
    g.wait_for(lambda: caret(s, w)[0] > round(600 * scale), "the system caret at the end of the text")
    expect(caret(s, w)[1] == y, "the caret left its line")
    w.key("Tab")  # on to Browse…: the field lets the keys go
    g.wait_for(lambda: caret(s, w) is None, "the system caret to go with the field's focus")


def field_changes(w, seconds=1.5):
    """Whether the field's text area changes within the time (the caret blinks
    every 500 ms in Wine's default settings)."""
    field = lambda img: img.crop(325, 204, 726, 232).data  # inside the field's outline
    first = field(w.shot())
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        time.sleep(0.1)
        if field(w.shot()) != first:
            return True
    return False


def focus_lost(s):
    """Another window takes the focus: the system caret goes, and the field's
    caret stops blinking until the window has the focus again."""
    w = s.open()
    w.click(*g.FIELD_PROBE)
    w.key("End")
    g.wait_for(lambda: caret(s, w) is not None, "the system caret in the field")
    w.move(*g.PANEL_GAP)
    expect(field_changes(w), "the field's caret does not blink while the window has the focus")
    s.spawn(["notepad"])
    s.foreground_helper(["Untitled - Notepad"], "Notepad to take the foreground")
    # Out of the way of the screenshots, which read the screen where the window is.
    for xid in s.x("search", "--name", "Notepad").stdout.split():
        s.x("windowmove", xid, "0", "900")
    g.wait_for(lambda: caret(s, w) is None, "the system caret to go with the focus")
    time.sleep(0.3)
    w.save("caret-focus-lost")
    expect(not field_changes(w), "the field's caret blinks in a window without the focus")


if __name__ == "__main__":
    g.main({
        "follows-typing": lambda s: follows(s, 1),
        "follows-typing-at-150": lambda s: follows(s, 1.5),
        "focus-lost": focus_lost,
    })
