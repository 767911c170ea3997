// A font file from the system checked before the rasteriser (stb_truetype)
// is let near it.
//
// stb_truetype trusts every number in a font: it follows the offsets of the
// table directory, the character map, loca and glyf, hmtx and CFF wherever
// they point, and its CFF reader bounds nothing by the table at all. A
// damaged or hostile file in the fonts folder would make it read outside the
// file, or recurse without end, the moment a glyph is baked. This check
// walks the same paths stb_truetype takes for what the window asks of a face
// (open it, map characters to glyphs, glyph boxes and outlines, horizontal
// metrics; no kerning) and accepts the face only when every one of them
// stays inside the table it belongs to:
// - the table directory and every table it lists lie inside the file; head,
//   hhea and maxp are long enough for the fields read of them;
// - the Unicode subtable stb_truetype picks from cmap (format 0, 4, 6, 12 or
//   13) lies inside cmap, its binary search stays inside its arrays for every
//   character, and every glyph it can map a character to exists (below
//   maxp's count);
// - hmtx holds the metrics of every glyph;
// - TrueType outlines: loca holds an offset for every glyph, each inside
//   glyf and in order; each glyph's points and flags fit in its own bytes;
//   composite glyphs use offsets (not point matching), form no cycle, nest
//   at most MAX_COMPONENT_DEPTH deep and expand to at most
//   MAX_GLYPH_POINTS points;
// - CFF outlines: the header, the name, top DICT, string and global subr
//   INDEXes, the charstrings, FDArray and FDSelect, and every Private DICT
//   with its subrs lie inside the CFF table; FDSelect gives every glyph a
//   font DICT; there is a charstring for every glyph.
// The charstring programs themselves are not run: stb_truetype bounds their
// reads by the INDEX entries they come from, which the check keeps inside the
// table.
//
// Platform-free: it reads bytes only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/result.h"

namespace setup {

// How deep composite glyphs may nest; stb_truetype recurses once per level.
inline constexpr int MAX_COMPONENT_DEPTH = 16;
// The most points a glyph may expand to, its components' included.
inline constexpr std::uint64_t MAX_GLYPH_POINTS = 1u << 20;

// Success when the face whose table directory starts at `face_offset` of the
// file `bytes` is safe to hand to stb_truetype; otherwise the first fault
// found, as a short text naming the table ("loca: a glyph past glyf").
Status check_font_tables(std::span<const std::uint8_t> bytes, std::size_t face_offset);

}  // namespace setup
