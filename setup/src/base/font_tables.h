// What the window asks of a font face from the system beyond what FreeType
// checks when it opens it.
//
// FreeType reads damaged and hostile files safely: it bounds every table,
// offset, charstring and instruction stream it follows, and opening a face
// fails when the tables it needs are unusable. It is lenient where that is
// safe: a table that reaches past the end of the file counts as missing, and
// glyphs past the end of a cut-short glyf table load as empty ones, so a
// file cut short opens and draws half its characters as nothing. The window
// passes such a file over for the next candidate: every table its face's
// directory lists lies inside the file.
//
// What FreeType leaves to its caller is also whether the face's proportions
// suit the use: the toolkit sizes a face
// by its ascent minus descent, and a face whose em or line height is a unit
// or two, or whose box is many ems across, makes glyphs larger than any
// atlas (every character of the window would then draw as a box). Real
// faces stay far inside these bounds (the tallest Arabic and Tibetan ones
// under 8 ems). The size of each glyph FreeType renders is bounded at the
// rasteriser itself (cmake/freetype/bounded_smooth.cpp).
//
// Platform-free: it reads numbers only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/result.h"

namespace setup {

// A face's vertical metrics and box, in its font units, as FreeType reads
// them (units per em, ascender above the baseline, descender below it
// as a negative number).
struct FaceMetrics {
  int units_per_em = 0;
  int ascender = 0;
  int descender = 0;
  int x_min = 0, y_min = 0, x_max = 0, y_max = 0;
};

// Success when the file holds face `index` (of a collection, or 0 of a
// single font) with every table its directory lists inside the file.
Status check_table_directory(std::span<const std::uint8_t> file, int index);

// Success when an atlas can hold the face's glyphs at the window's sizes;
// otherwise what is wrong with it.
Status check_face_proportions(const FaceMetrics& face);

}  // namespace setup
