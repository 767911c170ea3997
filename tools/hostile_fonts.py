#!/usr/bin/env python3
"""Writes font files made to hurt the window's text into FOLDER, for the
fonts tests and as seeds of the font fuzz target. Each maps the characters
of the Chinese, Japanese and Korean texts (CJK punctuation, kana, the
unified ideographs, Hangul, the full-width forms) to one glyph, and passes
the window's checks of a face.

  oversize-cjk.ttf  glyphs nearly 19 ems square on a line 2 ems high: each
                    rasterised under the bound on one glyph, too many of
                    them for any atlas
  slow-cff.otf      a CFF glyph whose global subroutines call the next
                    twelve times, eight levels deep: FreeType runs it to its
                    limit of operations, some 45 ms a glyph

    hostile_fonts.py FOLDER
"""
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.misc.psCharStrings import T2CharString
from fontTools.pens.ttGlyphPen import TTGlyphPen

RANGES = [(0x3000, 0x30FF), (0x4E00, 0x9FFF), (0xAC00, 0xD7A3), (0xFF00, 0xFFEF)]
CHARACTERS = [c for first, last in RANGES for c in range(first, last + 1)]


def builder(is_ttf, characters):
    fb = FontBuilder(1000, isTTF=is_ttf)
    fb.setupGlyphOrder([".notdef", "g"])
    fb.setupCharacterMap({c: "g" for c in characters})
    fb.setupHorizontalMetrics({".notdef": (500, 0), "g": (1000, 0)})
    fb.setupHorizontalHeader(ascent=1500, descent=-500)
    fb.setupNameTable({"familyName": "Hostile", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=1500, sTypoDescender=-500, usWinAscent=1500, usWinDescent=500)
    fb.setupPost()
    return fb


def square(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def oversize(path, characters=CHARACTERS):
    fb = builder(True, characters)
    fb.setupGlyf({".notdef": square(0, 0, 500, 700), "g": square(-9400, -9400, 9400, 9400)})
    fb.font.save(path)


def slow_cff(path, characters=CHARACTERS, levels=8, fan=12):
    bias = 107  # of fewer than 1240 subroutines
    fb = builder(False, characters)
    notdef = T2CharString(program=[500, "endchar"])
    glyph = T2CharString(program=[1000, 0, 0, "rmoveto", -bias, "callgsubr", 500, 0, 0, 500, -500, "rlineto", "endchar"])
    fb.setupCFF("Hostile-Regular", {"FullName": "Hostile"}, {".notdef": notdef, "g": glyph}, {})
    cff = fb.font["CFF "].cff
    subrs = cff.GlobalSubrs
    for k in range(levels):
        calls = [k + 1 - bias, "callgsubr"] * (fan if k < levels - 1 else 0)
        subrs.append(T2CharString(program=calls + ["return"], globalSubrs=subrs))
    for name in (".notdef", "g"):
        cff[cff.fontNames[0]].CharStrings[name].globalSubrs = subrs
    # Computing the bounding boxes would run the subroutines too.
    fb.font.recalcBBoxes = False
    fb.font.save(path)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    oversize(os.path.join(folder, "oversize-cjk.ttf"))
    slow_cff(os.path.join(folder, "slow-cff.otf"))


if __name__ == "__main__":
    main()
