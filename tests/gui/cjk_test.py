#!/usr/bin/env python3
"""Chinese, Korean and Japanese text with and without a CJK font.

The window borrows a CJK face from the Windows fonts folder (a name per
language) or from the Noto CJK collection at its Linux path. A copy of
Debian's Noto Sans CJK under a Windows name stands in for the Windows font.
To take a candidate away, another process holds it open without sharing
(hold_file --exclusive), so the window cannot read it: Wine reads a path that
starts with '/' as a Linux path whatever the current drive, so the Linux
candidates would otherwise always be found here.

What the window shows is read from its title strip, which carries only the
localized word for setup. Without a CJK face every character of it becomes
the same replacement glyph, so the two-character words of Korean and both
Chinese scripts look alike, pixel for pixel; with the face each shows its own
glyphs: different from the replacements and from each other.
"""

import os
import shutil
import subprocess

import guilib as g
from guilib import expect

NOTO_CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
LINUX_CANDIDATES = [NOTO_CJK, "/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc"]

# language (its word for setup), a name the window looks for in the fonts folder
LANGUAGES = [
    ("ja", "meiryo.ttc"),  # セットアップ
    ("ko", "malgun.ttf"),  # 설치
    ("zh-hans", "msyh.ttc"),  # 安装
    ("zh-hant", "msjh.ttc"),  # 安裝
]
STRIP = (323, 14, 808, 38)  # the title strip left of the close button
TWO_CHARACTER_WORDS = ["ko", "zh-hans", "zh-hant"]


def difference(a, b):
    """How many pixels of two title strips differ clearly."""
    pa, pb = a.pixels(0, 0, a.width, a.height), b.pixels(0, 0, b.width, b.height)
    return sum(1 for p, q in zip(pa, pb) if sum(abs(x - y) for x, y in zip(p, q)) > 60)


def inked(strip):
    return difference(strip, g.Image(strip.width, strip.height, bytes(g.WINDOW_BG) * (strip.width * strip.height))) > 30


def check_strips(without, with_face, how):
    """The strips of each language without a CJK face and with it."""
    failures = []
    for lang in without:
        if not inked(without[lang]):
            failures.append("%s without a CJK face: an empty title strip" % lang)
        if difference(without[lang], with_face[lang]) < 30:
            failures.append("%s %s: the title strip shows the replacement glyphs still" % (lang, how))
    for a, b in zip(TWO_CHARACTER_WORDS, TWO_CHARACTER_WORDS[1:]):
        if difference(without[a], without[b]) > 0:
            failures.append("without a CJK face, %s and %s differ: not replacement glyphs" % (a, b))
        # 装 and 裝 differ in a few strokes only: a few pixels at this size.
        if difference(with_face[a], with_face[b]) < 5:
            failures.append("%s %s and %s look alike: not their own glyphs" % (how, a, b))
    expect(not failures, "; ".join(failures))


def hold_linux_candidates(s):
    """Holds the Linux candidates open so that the window cannot read them;
    returns the holders (closing their input lets the files go)."""
    holders = []
    for path in LINUX_CANDIDATES:
        if os.path.exists(path):
            holder = s.spawn([os.environ["VELMORA_HOLD_FILE"], "--exclusive", path],
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE)
            expect(holder.stdout.readline().strip() == b"held", "hold_file could not open " + path)
            holders.append(holder)
    return holders


def strip_of(s, lang, picture=None):
    w = s.open(lang=lang)
    img = w.save_at_rest(picture) if picture else w.shot()
    w.proc.kill()
    w.proc.wait()
    return img.crop(*STRIP)


def fonts_folder(s):
    """Each language with a copy of Noto CJK under its Windows font name."""
    hold_linux_candidates(s)
    without = {lang: strip_of(s, lang) for lang, _ in LANGUAGES}
    fonts = os.path.join(s.prefix, "drive_c", "windows", "Fonts")
    with_face = {}
    for lang, name in LANGUAGES:
        font = os.path.join(fonts, name)
        shutil.copyfile(NOTO_CJK, font)
        with_face[lang] = strip_of(s, lang, "cjk-" + lang)
        os.remove(font)  # msyh.ttc is a candidate for traditional Chinese too
    check_strips(without, with_face, "with its Windows font")


def linux_path(s):
    """Nothing in the fonts folder: the Noto CJK collection at its Linux path."""
    expect(os.path.exists(NOTO_CJK), NOTO_CJK + " is missing (Debian's fonts-noto-cjk)")
    holders = hold_linux_candidates(s)
    without = {lang: strip_of(s, lang) for lang, _ in LANGUAGES}
    for holder in holders:
        holder.stdin.close()
        holder.wait(timeout=20)
    with_face = {lang: strip_of(s, lang) for lang, _ in LANGUAGES}
    check_strips(without, with_face, "with the Linux collection")


def none(s):
    """No CJK face anywhere: the window opens and works."""
    hold_linux_candidates(s)
    w = s.open(lang="ja")
    w.save_at_rest("cjk-none-ja")
    w.click(*g.PRIMARY_PROBE)
    w.wait_until(g.is_finished, "the Finished screen")
    w.focus(after_launch=True)
    w.key("Return")
    expect(w.wait_exit() == 0, "Done: exit code %s" % w.proc.returncode)


if __name__ == "__main__":
    g.main({"fonts-folder": fonts_folder, "linux-path": linux_path, "none": none})
