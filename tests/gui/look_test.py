#!/usr/bin/env python3
"""Pixel probes on screenshots of the window at the geometry it is drawn to:
860 x 520 points, the banner over x 1 to 299, the content column over x 323
to 838 and y 14 to 500 (title strip 14 to 38, separator at 52, the button
row over the bottom 34 points), the close button 816,15 to 838,37. Flat
areas are checked for their exact colour, so a layout or colour fault
shows as a wrong pixel."""

import os
import shutil
import subprocess

import guilib as g
from guilib import blend, close_to, expect, white_over

WB = g.WINDOW_BG
DIMMED_ACCENT = blend(g.ACCENT, WB, 0.5)  # a disabled button is drawn at half opacity


def probe(img, point, expected, what, tolerance=0):
    got = img.pixel(*point)
    expect(close_to(got, expected, tolerance), "%s at %s: %s, not %s" % (what, point, got, expected))


def brightest(img, rect):
    return max(img.pixels(*rect), key=sum)


def form(s):
    w = s.open()
    x, y = w.position()
    geometry = s.x("getwindowgeometry", w.xid).stdout
    expect((x, y) == (530, 280) and "860x520" in geometry, "not 860 x 520 centred on 1920 x 1080: " + geometry)
    img = w.save_at_rest("look-form")

    # The panel: WindowBg, a 1-point white outline at alpha 30 inside the
    # edge, rounded corners that leave the corner pixels unpainted.
    for point in [g.PANEL_GAP, (600, 400), (848, 300), (600, 510)]:
        probe(img, point, WB, "panel")
    for point in [(600, 1), (600, 518), (858, 300)]:
        probe(img, point, white_over(WB, 30), "panel outline")
    for point in [(0, 0), (859, 0), (0, 519), (859, 519), (857, 2)]:
        probe(img, point, (0, 0, 0), "corner outside the rounded panel")

    # Separator: white at alpha 22, 1 point high at y 52, the column's width.
    for px in (323, 600, 837):
        probe(img, (px, 52), white_over(WB, 22), "separator")
    probe(img, (600, 51), WB, "above the separator")
    probe(img, (600, 53), WB, "below the separator")
    probe(img, (840, 52), WB, "right of the separator")

    # Banner: the picture where nothing covers it, fading into the panel
    # colour at its right edge, shaded at the bottom, the product name white.
    diff = g.banner_difference(img)
    expect(diff < 1.0, "the banner differs from the picture by %.2f per channel" % diff)
    probe(img, (298, 200), WB, "right end of the banner fade", 1)
    expect(sum(img.pixel(150, 515)) < 30, "the banner's bottom is not shaded: %s" % (img.pixel(150, 515),))
    expect(brightest(img, (19, 455, 185, 483)) == (255, 255, 255), "the product name is not white")

    # Button row: Install is 130 x 34 at the right end (708..837, 466..499)
    # in Accent with OnAccent text, Cancel left of it in the quiet fill.
    for point in [g.PRIMARY_PROBE, (709, 483), (836, 483), (800, 467), (800, 498)]:
        probe(img, point, g.ACCENT, "primary button")
    for point in [(707, 483), (838, 483), (800, 465), (800, 500)]:
        probe(img, point, WB, "around the primary button")
    expect(close_to(min(img.pixels(740, 475, 805, 492), key=sum), g.ON_ACCENT, 16), "no OnAccent label on Install")
    probe(img, g.SECONDARY_PROBE, white_over(WB, 14), "secondary button", 1)

    # Folder row: the field (DeepBg) left of Browse, 8 points apart plus 2.
    probe(img, g.FIELD_PROBE, g.DEEP_BG, "folder field")
    probe(img, (732, g.FIELD_PROBE[1]), WB, "gap between field and Browse")
    probe(img, (800, 210), white_over(WB, 14), "Browse button", 1)

    # Close button: the cross in MutedText; hovered, in TextColor over a
    # rounded white-at-alpha-28 square; back when the pointer leaves.
    expect(g.close_cross_colour(img) == g.MUTED_TEXT, "close cross %s" % (g.close_cross_colour(img),))
    probe(img, (819, 18), WB, "close button, not hovered")
    w.move(*g.CLOSE_CENTRE)
    img = w.wait_until(lambda i: g.close_cross_colour(i) != g.MUTED_TEXT, "the close button's hover")
    w.save("look-close-hover", img)
    expect(g.close_cross_colour(img) == g.TEXT_COLOR, "hovered close cross %s" % (g.close_cross_colour(img),))
    for point in [(819, 18), (835, 34), (817, 26)]:
        probe(img, point, white_over(WB, 28), "hover background", 1)
    probe(img, (816, 15), blend(white_over(WB, 28), WB, 0.5), "rounded corner of the hover background", 40)
    probe(img, (814, 26), WB, "left of the close button")
    w.move(*g.PANEL_GAP)
    img = w.wait_until(lambda i: g.close_cross_colour(i) == g.MUTED_TEXT, "the cross to turn back")
    probe(img, (819, 18), WB, "close button after the pointer left")


# Folder texts, whether the window takes them, and where the text starts.
FOLDER_TEXTS = [
    ("Games\\Meter", False),
    ("C:", False),
    ("\\\\server", False),
    ("C:\\a:b", False),
    ("  D:\\Games  ", True),
    ("\\\\server\\share\\Meter", True),
    ("d:/Games", True),
]


def folder_validity(s):
    w = s.open()
    for text, valid in FOLDER_TEXTS:
        w.click(500, g.FIELD_PROBE[1])
        w.key("ctrl+a")
        w.type(text)
        colour, button = (g.TEXT_COLOR, g.ACCENT) if valid else (g.WARNING, DIMMED_ACCENT)
        # One screenshot once the typed keys have had their frames: a shot
        # from before them would still show the previous row's verdict.
        w.settle()
        img = w.shot()
        # The text's own pixels, whatever the caret's blink: small text seldom
        # reaches its full colour, so its antialiased body is counted.
        other = g.WARNING if valid else g.TEXT_COLOR
        field = img.pixels(*g.FIELD_TEXT)
        drawn, wrong = g.text_pixels(field, colour, g.DEEP_BG), g.text_pixels(field, other, g.DEEP_BG)
        expect(drawn >= 5 and wrong == 0 and close_to(img.pixel(*g.PRIMARY_PROBE), button, 2),
               "%r not drawn as %s: %d text pixels in its colour, %d in the other, primary button %s" % (
                   text, "valid" if valid else "invalid", drawn, wrong, img.pixel(*g.PRIMARY_PROBE)))
        if text == "Games\\Meter":
            w.save_at_rest("form-invalid-folder")


def status_icons(s):
    # Failure (nothing to uninstall): a Warning disc of radius 23 with an
    # OnAccent exclamation mark, a bar over the centre and a dot below it.
    w = s.open(["/uninstall"])
    img = w.wait_until(g.is_failure, "the Failure screen")
    for point in [(346, 87), (326, 108), (366, 108), (336, 118)]:
        probe(img, point, g.WARNING, "failure icon")
    probe(img, (346, 83), WB, "above the icon")
    for point in [(345, 100), (346, 110), (345, 118)]:
        probe(img, point, g.ON_ACCENT, "exclamation mark", 30)
    probe(img, (346, 114), g.WARNING, "between the bar and the dot", 30)
    w.proc.kill()
    w.proc.wait()
    # Finished: an Accent disc with an OnAccent check mark.
    w = s.open()
    w.click(*g.PRIMARY_PROBE)
    img = w.wait_until(g.is_finished, "the Finished screen")
    for point in [(346, 87), (326, 108), (366, 108), (346, 129)]:
        probe(img, point, g.ACCENT, "success icon")
    probe(img, (346, 83), WB, "above the icon")
    expect(close_to(img.pixel(343, 115), g.ON_ACCENT, 30), "no check mark: %s" % (img.pixel(343, 115),))


def registered_in(s, name):
    """The application in the folder `name`, which the registration names as
    the install location: the update form proposes that folder."""
    os.makedirs(s.linux_path(name))
    shutil.copyfile(os.environ["VELMORA_APP_EXE"], s.linux_path(name + "\\velmora-dps-meter.exe"))
    result = s.wine(["reg", "add", "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                     "VelmoraDpsMeter", "/v", "InstallLocation", "/t", "REG_SZ", "/d", name, "/f"])
    expect(result.returncode == 0, "InstallLocation could not be set")


def registry_folder(s):
    """A folder from the registry in letters the window has not drawn before
    (Greek) is drawn in them, not in replacement glyphs: two names of the
    same length must look different."""
    s.silent_install()
    fields = []
    for name in ["C:\\Ωμέγα", "C:\\Ψυχής"]:
        registered_in(s, name)
        w = s.open(lang=None)  # file names outside ASCII need a UTF-8 locale
        field = w.shot().crop(324, 228, 726, 256)  # the update form's folder field
        w.proc.kill()
        w.proc.wait()
        expect(any(p != g.DEEP_BG for p in field.pixels(0, 0, field.width, field.height)), name + ": an empty field")
        fields.append(field)
    a, b = (f.pixels(0, 0, f.width, f.height) for f in fields)
    differing = sum(1 for p, q in zip(a, b) if sum(abs(x - y) for x, y in zip(p, q)) > 60)
    expect(differing > 30, "two Greek folder names look alike (%d pixels differ): replacement glyphs" % differing)


def folder_beyond_bmp(s):
    """A folder from the registry with characters above U+FFFF (an emoji, a
    rare ideograph) survives an edit of the field: typing a character and
    taking it back leaves the same folder, and the update goes there."""
    s.silent_install()
    name = "C:\\Spiele\\Meter \U0001F600\U00020BB7"
    registered_in(s, name)
    w = s.open(lang=None)  # file names outside ASCII need a UTF-8 locale
    w.click(700, 270)  # the update form's folder field
    w.key("End")
    w.type("x")
    w.key("BackSpace")
    w.settle()
    w.click(*g.PRIMARY_PROBE)
    img = w.wait_until(lambda i: g.is_finished(i) or g.is_failure(i), "the end of the update")
    if not g.is_finished(img):
        raise g.CaseFailed("the update failed: %s" % w.save("look.folder-beyond-bmp-failure", img))
    expect(os.path.exists(s.linux_path(name + "\\uninstall.exe")),
           "nothing was installed into %r; the folder holds %s" % (name, os.listdir(os.path.dirname(s.linux_path(name)))))


def typed_letters(s):
    """Letters new to the fonts, typed into the folder field after the first
    frame, reach the fonts' texture: each of two names typed one after the
    other changes the field's text, with the OpenGL 3 renderer and with the
    fixed-function one (each keeps the texture in a layout of its own)."""
    def field_pixels(img):
        return img.crop(*g.FIELD_TEXT).pixels(0, 0, g.FIELD_TEXT[2] - g.FIELD_TEXT[0], g.FIELD_TEXT[3] - g.FIELD_TEXT[1])

    def differing(a, b):
        return sum(1 for p, q in zip(a, b) if sum(abs(x - y) for x, y in zip(p, q)) > 60)

    def drawn(img):  # the body of the text in the colour of a folder the window does not take, off any selection
        return g.text_pixels(field_pixels(img), g.WARNING, g.DEEP_BG)

    for renderer, env in [("opengl3", {}), ("opengl2", {"MESA_GL_VERSION_OVERRIDE": "2.1",
                                                      "MESA_GLSL_VERSION_OVERRIDE": "120"})]:
        w = s.open(env=env)
        w.click(500, g.FIELD_PROBE[1])
        before = field_pixels(w.shot())
        for name in ["\u0416\u0443\u043a", "\u0429\u0438\u0442"]:  # Cyrillic, which English never draws
            w.key("ctrl+a")
            w.type(name)
            # Keys and the frames they bring may come late on a busy machine.
            # Drawn from nothing, two names differ only where the caret
            # stands (about 25 pixels), or where a selection is still shown.
            img = w.wait_until(lambda i: differing(field_pixels(i), before) > 50 and drawn(i) >= 30,
                               "%s: %s drawn in its letters, unlike the text before it" % (renderer, name))
            before = field_pixels(img)
        w.proc.kill()
        w.proc.wait()


def close_tooltip(s):
    """Resting on the close button brings the standard tooltip: a framed box
    with the Close text inside its padding."""
    w = s.open(lang="ru")
    w.move(*g.CLOSE_CENTRE)
    separator = white_over(WB, 22)

    def tooltip_box(img):
        # What is neither panel nor separator below the close button,
        # inside the window's outline.
        xs, ys = [], []
        for y in range(40, 100):
            for x in range(700, 858):
                if img.pixel(x, y) not in (WB, separator):
                    xs.append(x)
                    ys.append(y)
        return (min(xs), min(ys), max(xs), max(ys)) if xs else None
    img = w.wait_until(lambda i: tooltip_box(i) is not None, "the close button's tooltip", timeout=5)
    w.save("look-tooltip", img)
    x0, y0, x1, y1 = tooltip_box(img)
    border = img.pixel(x0, (y0 + y1) // 2)
    ink = [x for y in range(y0 + 1, y1) for x in range(x0 + 1, x1)
           if abs(sum(img.pixel(x, y)) - sum(WB)) > 60 and img.pixel(x, y) != border]
    expect(ink, "an empty tooltip")
    left, right = min(ink) - x0 - 1, x1 - 1 - max(ink)
    expect(left >= 4 and right >= 4, "the tooltip's text touches its frame: %d and %d pixels of padding" % (left, right))


def folder_outlines(s):
    """The folder field's outline: idle white at alpha 36, hovered white at
    alpha 70 over it, Accent while it has the focus, on the field's edge."""
    w = s.open()
    edge = (500, 202)
    idle = w.save_at_rest("look-field-idle").pixel(*edge)
    expect(close_to(idle, white_over(g.DEEP_BG, 36), 1), "idle outline: %s" % (idle,))
    w.move(500, 218)
    w.wait_until(lambda i: close_to(i.pixel(*edge), white_over(idle, 70), 1), "the hover outline")
    w.click(500, 218)
    w.move(*g.PANEL_GAP)
    img = w.wait_until(lambda i: i.pixel(*edge) == g.ACCENT, "the focus outline")
    expect(img.pixel(500, 233) == g.ACCENT, "no focus outline at the field's bottom edge: %s" % (img.pixel(500, 233),))


if __name__ == "__main__":
    g.main({"form": form, "folder-validity": folder_validity, "status-icons": status_icons,
            "registry-folder": registry_folder, "folder-beyond-bmp": folder_beyond_bmp, "typed-letters": typed_letters,
            "close-tooltip": close_tooltip, "folder-outlines": folder_outlines})
