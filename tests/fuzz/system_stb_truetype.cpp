#include "system_stb_truetype.h"

#include <cmath>
#include <cstddef>
#include <vector>

// As in the shipped build, where assertions are compiled out.
#define STBTT_assert(x) ((void)0)
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

bool system_stb_truetype_opens(const std::uint8_t* data, int offset) {
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, data, offset)) return false;
  const float per_pixel_height = stbtt_ScaleForPixelHeight(&info, 1.0f);
  const float per_em = stbtt_ScaleForMappingEmToPixels(&info, 1.0f);
  return std::isfinite(per_pixel_height) && std::isfinite(per_em);
}

void system_stb_truetype_packs(const std::uint8_t* data, int index, float pixels, int oversample_h,
                               std::uint32_t character) {
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, data, stbtt_GetFontOffsetForIndex(data, index))) return;
  if (!stbtt_FindGlyphIndex(&info, static_cast<int>(character))) return;
  const int side = static_cast<int>(std::ceil(pixels * 2)) + 8;
  const int width = side * oversample_h, height = side;
  std::vector<unsigned char> canvas(static_cast<std::size_t>(width) * height);
  stbtt_pack_context pack;
  stbtt_packedchar glyph{};
  if (!stbtt_PackBegin(&pack, canvas.data(), width, height, width, 0, nullptr)) return;
  stbtt_PackSetOversampling(&pack, static_cast<unsigned>(oversample_h), 1);
  stbtt_PackFontRange(&pack, data, index, pixels, static_cast<int>(character), 1, &glyph);
  stbtt_PackEnd(&pack);
}
