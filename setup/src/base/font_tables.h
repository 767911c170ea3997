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
//   glyf and in order; each glyph's box has its sides in order, and its
//   points and flags fit in its own bytes;
//   composite glyphs (any negative contour count, as stb_truetype reads it)
//   use offsets (not point matching), form no cycle, nest at most
//   MAX_COMPONENT_DEPTH deep and expand to at most MAX_GLYPH_POINTS points
//   and MAX_GLYPH_VISITS glyph visits;
// - CFF outlines: the header, the name, top DICT, string and global subr
//   INDEXes, the charstrings, FDArray and FDSelect, and every Private DICT
//   with its subrs lie inside the CFF table; FDSelect gives every glyph a
//   font DICT; there is a charstring for every glyph;
// - every glyph's charstring, followed as stb_truetype's interpreter follows
//   it through its subroutine calls, runs at most MAX_CHARSTRING_OPERATIONS
//   operations and draws at most MAX_GLYPH_POINTS points, and the face's
//   together at most MAX_FACE_CHARSTRING_OPERATIONS (stb_truetype bounds
//   the nesting of calls, not their number). Its reads need no check:
//   stb_truetype bounds them by the INDEX entries the programs come from,
//   which the check keeps inside the table.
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
// The most glyphs stb_truetype may visit expanding one composite, counting
// every component record (one naming no glyph, or an empty one, too):
// components that fan out level by level add no points yet take it
// exponentially long.
inline constexpr std::uint64_t MAX_GLYPH_VISITS = 1u << 16;
// The most operations (numbers and operators, those of the subroutines it
// calls included) a CFF glyph's charstring may run, and all of a face's
// together; the face's bound keeps the check itself short.
inline constexpr std::uint64_t MAX_CHARSTRING_OPERATIONS = 1u << 16;
inline constexpr std::uint64_t MAX_FACE_CHARSTRING_OPERATIONS = std::uint64_t{1} << 27;

// Success when the face whose table directory starts at `face_offset` of the
// file `bytes` is safe to hand to stb_truetype; otherwise the first fault
// found, as a short text naming the table ("loca: a glyph past glyf").
Status check_font_tables(std::span<const std::uint8_t> bytes, std::size_t face_offset);

}  // namespace setup
