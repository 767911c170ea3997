/*
 * Opens a face from raw font bytes and packs single characters into a canvas that is thrown away,
 * so that a sanitizer can see each read and write. The macros must stand before the include, and
 * STBTT_STATIC keeps this copy's functions from clashing with another in the same program. Nothing
 * is kept between calls: each one parses the face again.
 */
#include "system_stb_truetype.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// As in the shipped build, where assertions are compiled out.
#define STBTT_assert(x) ((void)0)
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace {
// The window's largest atlas side (fonts.h).
constexpr int MAX_ATLAS_SIDE = 4096;
}  // namespace

bool system_stb_truetype_opens(const std::uint8_t* data, int offset) {
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, data, offset)) return false;
  // Both scales are quotients of values from the font, so a zero height or em size shows up here
  // as a value that is not finite.
  const float per_pixel_height = stbtt_ScaleForPixelHeight(&info, 1.0f);
  const float per_em = stbtt_ScaleForMappingEmToPixels(&info, 1.0f);
  return std::isfinite(per_pixel_height) && std::isfinite(per_em);
}

void system_stb_truetype_packs(const std::uint8_t* data, int index, float pixels, int oversample_h,
                               std::uint32_t character) {
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, data, stbtt_GetFontOffsetForIndex(data, index))) return;
  const int glyph_index = stbtt_FindGlyphIndex(&info, static_cast<int>(character));
  if (!glyph_index) return;
  const float scale = stbtt_ScaleForPixelHeight(&info, pixels);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBoxSubpixel(&info, glyph_index, scale * static_cast<float>(oversample_h), scale, 0, 0, &x0, &y0, &x1, &y1);
  if (x1 - x0 > MAX_ATLAS_SIDE || y1 - y0 > MAX_ATLAS_SIDE) return;  // no atlas holds it
  // At 13 pixels the side is 26 + 8 = 34, so the canvas is at least 68 by 34 with oversampling 2.
  // A larger glyph box widens it.
  const int side = static_cast<int>(std::ceil(pixels * 2)) + 8;
  const int width = std::max(side * oversample_h, x1 - x0 + oversample_h);
  const int height = std::max(side, y1 - y0 + 1);
  std::vector<unsigned char> canvas(static_cast<std::size_t>(width) * height);
  stbtt_pack_context pack;
  stbtt_packedchar glyph{};
  if (!stbtt_PackBegin(&pack, canvas.data(), width, height, width, 0, nullptr)) return;
  stbtt_PackSetOversampling(&pack, static_cast<unsigned>(oversample_h), 1);
  stbtt_PackFontRange(&pack, data, index, pixels, static_cast<int>(character), 1, &glyph);
  stbtt_PackEnd(&pack);
}
