#!/usr/bin/env python3
"""Writes small real fonts into FOLDER, the seeds of the font check's fuzz
target: subsets of the installed Noto fonts of a few characters each, with
TrueType outlines (composite glyphs among them) and with the CFF outlines of
a CID-keyed collection face, their character maps in formats 4 and 12, and a
collection of two faces. Only the tables the window's rasteriser reads are
kept, so that each seed is a few kilobytes, and with them the hints:
TrueType's instructions (fpgm, prep, cvt and the glyphs' own) and the CFF
stems and hint masks, which the window's light hinting runs. Then tiny faces
built byte by byte at the edges the check guards: a composite of a negative
contour count other than -1, and composite glyphs and CFF subroutines that
fan out level by level (just inside the bounds, so that mutations cross
them); and the hostile faces of tools/hostile_fonts.py, mapping a few
characters.

    font_seeds.py FOLDER
"""
import os
import struct
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

import hostile_fonts

NOTO_SANS = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"
NOTO_CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
# name, file, face, characters
SEEDS = [
    ("noto-sans", NOTO_SANS, 0, "Aé…"),
    ("noto-sans-accents", NOTO_SANS, 0, "ÅǺ"),
    ("noto-cjk-ja", NOTO_CJK, 0, "安…"),
    ("noto-cjk-sc-beyond-bmp", NOTO_CJK, 2, "装\U00020BB7"),
]
KEEP = {"cmap", "head", "hhea", "hmtx", "maxp", "loca", "glyf", "CFF ", "fpgm", "prep", "cvt "}


def subset_font(path, face, text):
    font = TTFont(path, fontNumber=face, lazy=False)
    options = subset.Options()
    options.hinting = True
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
    crafted_seeds(folder)


def u16(*values):
    return b"".join(struct.pack(">H", v & 0xFFFF) for v in values)


def tiny_face(glyphs, glyf=None, loca=None, cff=None):
    """A face of `glyphs` glyphs, "A" and "B" mapped to glyphs 1 and 2."""
    head = bytearray(54)
    head[18:20] = u16(1000)
    hhea = bytearray(36)
    hhea[4:8] = u16(800, -200)
    hhea[34:36] = u16(glyphs)
    cmap = u16(0, 1, 3, 1, 0, 12) + u16(4, 32, 0, 4, 4, 1, 0) + u16(0x42, 0xFFFF, 0, 0x41, 0xFFFF)
    cmap += u16(0x10000 - 0x40, 1, 0, 0)
    tables = {"head": bytes(head), "hhea": bytes(hhea), "maxp": struct.pack(">IH", 0x5000, glyphs),
              "hmtx": bytes(4 * glyphs), "cmap": cmap}
    if cff is not None:
        tables["CFF "] = cff
    else:
        tables["glyf"], tables["loca"] = glyf, loca
    out = bytearray(struct.pack(">IH", 0x4F54544F if cff else 0x10000, len(tables)) + bytes(6 + 16 * len(tables)))
    for i, tag in enumerate(sorted(tables)):
        entry = 12 + 16 * i
        out[entry:entry + 4] = tag.encode()
        out[entry + 8:entry + 16] = struct.pack(">II", len(out), len(tables[tag]))
        out += tables[tag] + bytes(-len(tables[tag]) % 4)
    return bytes(out)


def cff_index(entries):
    if not entries:
        return u16(0)
    out, offset = u16(len(entries)) + b"\x04", 1
    for entry in entries + [b""]:
        out += struct.pack(">I", offset)
        offset += len(entry)
    return out + b"".join(entries)


def crafted_seeds(folder):
    triangle = u16(1, 0, 0, 500, 500, 2, 0) + bytes([1, 1, 1]) + u16(0, 500, -250, 0, 0, 500) + b"\0"
    # Glyph 1: contour count -2, one component placing glyph 2.
    negative = u16(-2, 0, 0, 500, 500, 3, 2, 10, 10)
    seeds = {"negative-contours.ttf": tiny_face(3, negative + triangle, u16(0, 0, 9, 24))}
    # Glyphs 2 to 5 each hold 12 of the next; the last, 12 of a missing glyph.
    glyf, loca = triangle, [0, 0]
    for g in range(2, 6):
        loca.append(len(glyf) // 2)
        glyf += u16(-1, 0, 0, 0, 0)
        for i in range(12):
            glyf += u16(0x23 if i < 11 else 3, g + 1 if g < 5 else 0xFFFF, 0, 0)
    loca.append(len(glyf) // 2)
    seeds["composite-fan-out.ttf"] = tiny_face(6, glyf, u16(*loca))
    # "A" calls global subr 0, which calls subr 1 8 times, and so on for 5.
    subrs = [b"".join(bytes([k + 33, 0x1D]) for _ in range(8 if k < 4 else 0)) + b"\x0b" for k in range(5)]
    gsubrs, charstrings = cff_index(subrs), cff_index([b"\x0e", bytes([32, 0x1D, 0x0E]), b"\x0e"])
    top = bytearray([1, 0, 4, 1, 0, 1, 1, 1, 2, ord("A"), 0, 1, 1, 1, 7, 29, 0, 0, 0, 0, 17, 0, 0])
    top[16:20] = struct.pack(">I", len(top) + len(gsubrs))
    seeds["subr-fan-out.otf"] = tiny_face(3, cff=bytes(top) + gsubrs + charstrings)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    few = [ord(c) for c in "A\u3042\u4e00\u5b89\uac00"]
    hostile_fonts.oversize(os.path.join(folder, "oversize.ttf"), few)
    hostile_fonts.slow_cff(os.path.join(folder, "slow-cff.otf"), few)


if __name__ == "__main__":
    main()
