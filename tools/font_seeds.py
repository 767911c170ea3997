#!/usr/bin/env python3
"""Writes small real fonts into FOLDER, the seeds of the font check's fuzz
target: subsets of the installed Noto fonts of a few characters each, with
TrueType outlines (composite glyphs among them) and with the CFF outlines of
a CID-keyed collection face, their character maps in formats 4 and 12, and a
collection of two faces. Only the tables the window's rasteriser reads are
kept, so that each seed is a few kilobytes.

    font_seeds.py FOLDER
"""
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

NOTO_SANS = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"
NOTO_CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
# name, file, face, characters
SEEDS = [
    ("noto-sans", NOTO_SANS, 0, "Aé…"),
    ("noto-sans-accents", NOTO_SANS, 0, "ÅǺ"),
    ("noto-cjk-ja", NOTO_CJK, 0, "安…"),
    ("noto-cjk-sc-beyond-bmp", NOTO_CJK, 2, "装\U00020BB7"),
]
KEEP = {"cmap", "head", "hhea", "hmtx", "maxp", "loca", "glyf", "CFF "}


def subset_font(path, face, text):
    font = TTFont(path, fontNumber=face, lazy=False)
    options = subset.Options()
    options.hinting = False
    options.desubroutinize = False  # keep the subroutines: the rasteriser calls them
    options.notdef_outline = True
    options.layout_features = []
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    for tag in list(font.keys()):
        if tag not in KEEP and tag != "GlyphOrder":
            del font[tag]
    return font


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    fonts = {}
    for name, path, face, text in SEEDS:
        if not os.path.exists(path):
            continue
        fonts[name] = subset_font(path, face, text)
        fonts[name].save(os.path.join(folder, name + ".otf"))
    cjk = [fonts[n] for n in ("noto-cjk-ja", "noto-cjk-sc-beyond-bmp") if n in fonts]
    if len(cjk) == 2:
        collection = TTCollection()
        collection.fonts = cjk
        collection.save(os.path.join(folder, "noto-cjk-collection.ttc"))


if __name__ == "__main__":
    main()
