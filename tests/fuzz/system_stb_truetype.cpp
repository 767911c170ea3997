#include "system_stb_truetype.h"

#include <cmath>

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
