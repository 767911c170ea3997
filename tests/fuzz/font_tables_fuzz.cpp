// Font files from the system: any bytes go through the check, and a face it
// accepts goes through everything the window then does with it. Debian's
// stb_truetype opens it; the toolkit's copy, which bakes the atlas, opens it
// again, maps characters to glyphs and takes each glyph's metrics, box,
// outline and bitmap the way the atlas build does (no kerning: the toolkit
// uses none); Debian's then rasterises a few characters the way the window
// adds one to a built atlas. AddressSanitizer and UndefinedBehaviorSanitizer report a read
// outside the bytes, and libFuzzer a recursion without end or a run away.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/font_tables.h"
#include "fuzz_support.h"
#include "system_stb_truetype.h"

// As in the shipped build, where assertions are compiled out.
#define STBTT_assert(x) ((void)0)
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <imstb_truetype.h>

namespace {

// The text sizes' pixel heights at the smallest and largest scale, and the
// toolkit's horizontal oversampling.
constexpr float PIXEL_HEIGHTS[] = {13.0f, 54.0f};
constexpr int OVERSAMPLE_H = 2;
// Bitmaps no larger, to keep each run short: the rasteriser clips an
// outline to its bitmap the same way at any size.
constexpr int MAX_GLYPH_PIXELS = 512;

// Characters the window may ask for: Latin and its punctuation, kana, a
// spread of ideographs and Hangul, beyond U+FFFF, the ends of the ranges;
// then characters taken from the input's last bytes, so that mutations reach
// other segments and groups of the character map.
std::vector<std::uint32_t> characters(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t c = 0x20; c < 0x180; ++c) out.push_back(c);
  for (std::uint32_t c = 0x2010; c <= 0x2026; ++c) out.push_back(c);
  for (std::uint32_t c = 0x3000; c < 0x3100; c += 3) out.push_back(c);
  for (std::uint32_t c = 0x4E00; c < 0xA000; c += 97) out.push_back(c);
  for (std::uint32_t c = 0xAC00; c < 0xD7A4; c += 211) out.push_back(c);
  for (const std::uint32_t c : {0xFFFDu, 0xFFFEu, 0xFFFFu, 0x10000u, 0x1F600u, 0x20BB7u, 0x10FFFFu}) out.push_back(c);
  for (std::size_t i = 0; i < 16 && 4 * (i + 1) <= size; ++i) {
    const std::uint8_t* p = data + size - 4 * (i + 1);
    out.push_back((std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]) % 0x110000);
  }
  return out;
}

// Where the window finds face 0: the file itself, or the first face of a
// collection whose header lies inside the bytes.
int face_offset(const std::uint8_t* data, std::size_t size) {
  if (size < 12 || size > 0x7FFFFFFF) return -1;
  if (std::memcmp(data, "ttcf", 4) == 0 && (size < 16 || (data[8] | data[9] | data[10] | data[11]) == 0)) return -1;
  return stbtt_GetFontOffsetForIndex(data, 0);
}

void bake_glyph(const stbtt_fontinfo& info, int glyph, float scale) {
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&info, glyph, &advance, &bearing);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBoxSubpixel(&info, glyph, scale * OVERSAMPLE_H, scale, 0, 0, &x0, &y0, &x1, &y1);
  stbtt_vertex* shape = nullptr;
  const int vertices = stbtt_GetGlyphShape(&info, glyph, &shape);
  fuzz::check(vertices >= 0, "a glyph has no negative number of vertices");
  stbtt_FreeShape(&info, shape);
  const int w = x1 - x0 + OVERSAMPLE_H - 1, h = y1 - y0;
  if (w <= 0 || h <= 0 || w > MAX_GLYPH_PIXELS || h > MAX_GLYPH_PIXELS) return;
  std::vector<unsigned char> bitmap(static_cast<std::size_t>(w) * h);
  float sub_x = 0, sub_y = 0;
  stbtt_MakeGlyphBitmapSubpixelPrefilter(&info, bitmap.data(), w, h, w, scale * OVERSAMPLE_H, scale, 0, 0,
                                         OVERSAMPLE_H, 1, &sub_x, &sub_y, glyph);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int offset = face_offset(data, size);
  if (offset < 0) return 0;
  if (!setup::check_font_tables({data, size}, static_cast<std::size_t>(offset)).ok()) return 0;

  // What the window does with a face the check accepts.
  if (!system_stb_truetype_opens(data, offset)) return 0;
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, data, offset)) return 0;
  const float per_pixel_height = stbtt_ScaleForPixelHeight(&info, 1.0f);
  if (!(per_pixel_height > 0) || !std::isfinite(per_pixel_height)) return 0;
  int ascent = 0, descent = 0, line_gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &line_gap);
  const std::vector<std::uint32_t> wanted = characters(data, size);
  for (const float pixels : PIXEL_HEIGHTS) {
    const float scale = stbtt_ScaleForPixelHeight(&info, pixels);
    for (const std::uint32_t c : wanted) {
      const int glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(c));
      if (glyph != 0) bake_glyph(info, glyph, scale);  // the toolkit bakes no missing glyph
    }
  }
  // A character the window meets after the bake: Latin with the sharper
  // oversampling, kana and ideographs without, and a few of the input's.
  std::vector<std::uint32_t> late = {U'A', 0x3042, 0x4E00, 0xAC00};
  late.insert(late.end(), wanted.end() - std::min<std::size_t>(wanted.size(), 4), wanted.end());
  for (const float pixels : PIXEL_HEIGHTS) {
    for (const std::uint32_t c : late) system_stb_truetype_packs(data, 0, pixels, c < 0x2E80 ? OVERSAMPLE_H : 1, c);
  }
  return 0;
}
