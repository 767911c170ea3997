// The other copy of stb_truetype the window uses: Debian's, with which it
// opens a face and reads its scale before handing it to the toolkit, whose
// own copy bakes the glyphs, and with which it rasterises a character that
// turns up after the bake. Each copy lives in a file of its own.
#pragma once

#include <cstdint>

// Whether Debian's stb_truetype opens the face at `offset` and finds its
// scales, as the window asks of it.
bool system_stb_truetype_opens(const std::uint8_t* data, int offset);

// Rasterises the character from face `index` the way the window adds a
// glyph to a built atlas: a packing canvas of its own, the oversampling,
// one range of one character.
void system_stb_truetype_packs(const std::uint8_t* data, int index, float pixels, int oversample_h,
                               std::uint32_t character);
