// Font files from the system: any bytes go through the window's checks
// (the table directory, FreeType opening the face with a Unicode character
// map, the proportions), and a face they accept goes through everything the
// window then does with it: the toolkit's FreeType builder bakes an atlas of
// it at the smallest and largest text sizes with light hinting, merged after
// another face as the window merges its CJK face, and FreeType loads and
// renders a few more characters the way the window adds one to a built
// atlas. AddressSanitizer and UndefinedBehaviorSanitizer report a read or
// write outside a buffer (the builder's scratch buffers and texture take
// every glyph FreeType renders), and libFuzzer a run away.
#include <imgui.h>
#include <imgui_freetype.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <vector>

#include "base/font_tables.h"
#include "fuzz_support.h"

namespace {

// The text sizes' pixel heights at the smallest and largest scale.
constexpr float PIXEL_HEIGHTS[] = {13.0f, 54.0f};

// Characters the window may ask for: Latin and its punctuation, kana, a
// spread of ideographs and Hangul, beyond U+FFFF, the ends of the ranges;
// then characters taken from the input's last bytes, so that mutations reach
// other segments and groups of the character map.
std::vector<ImWchar> characters(const std::uint8_t* data, std::size_t size) {
  std::vector<ImWchar> out;
  for (ImWchar c = 0x20; c < 0x180; ++c) out.push_back(c);
  for (ImWchar c = 0x2010; c <= 0x2026; ++c) out.push_back(c);
  for (ImWchar c = 0x3000; c < 0x3100; c += 3) out.push_back(c);
  for (ImWchar c = 0x4E00; c < 0xA000; c += 97) out.push_back(c);
  for (ImWchar c = 0xAC00; c < 0xD7A4; c += 211) out.push_back(c);
  for (const ImWchar c : {0xFFFDu, 0xFFFEu, 0xFFFFu, 0x10000u, 0x1F600u, 0x20BB7u, 0x10FFFFu}) out.push_back(c);
  for (std::size_t i = 0; i < 16 && 4 * (i + 1) <= size; ++i) {
    const std::uint8_t* p = data + size - 4 * (i + 1);
    out.push_back((std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]) % 0x110000);
  }
  return out;
}

// The window's checks of a face, in its order.
bool accepted(FT_Library library, const std::uint8_t* data, std::size_t size) {
  if (!setup::check_table_directory({data, size}, 0).ok()) return false;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), 0, &face) != 0) return false;
  const bool ok = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0 && FT_IS_SCALABLE(face) &&
                  setup::check_face_proportions({face->units_per_EM, face->ascender, face->descender,
                                                 static_cast<int>(face->bbox.xMin), static_cast<int>(face->bbox.yMin),
                                                 static_cast<int>(face->bbox.xMax), static_cast<int>(face->bbox.yMax)})
                      .ok();
  FT_Done_Face(face);
  return ok;
}

// A glyph added to a built atlas: loaded and rendered as the builder does.
void render_late(FT_Library library, const std::uint8_t* data, std::size_t size, float pixels, ImWchar c) {
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), 0, &face) != 0) return;
  FT_Size_RequestRec request{};
  request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
  request.height = static_cast<FT_Long>(static_cast<std::uint32_t>(pixels) * 64);
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0 && FT_Request_Size(face, &request) == 0) {
    const FT_UInt glyph = FT_Get_Char_Index(face, c);
    if (glyph && FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) == 0 &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& b = face->glyph->bitmap;
      unsigned sum = 0;  // every pixel of the bitmap is read, as the window copies it
      for (unsigned row = 0; row < b.rows; ++row) {
        for (unsigned x = 0; x < b.width; ++x) sum += b.buffer[static_cast<std::ptrdiff_t>(row) * b.pitch + x];
      }
      fuzz::check(b.width <= 256 && b.rows <= 256, "a rendered glyph fits the smallest atlas");
      (void)sum;
    }
  }
  FT_Done_Face(face);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 12 || size > 0x7FFFFFFF) return 0;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return 0;
  if (accepted(library, data, size)) {
    std::vector<ImWchar> ranges;
    for (const ImWchar c : characters(data, size)) ranges.insert(ranges.end(), {c, c});
    ranges.push_back(0);
    // ImGui's default face first, the input merged after it.
    ImFontAtlas atlas;
    atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    atlas.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
    for (const float pixels : PIXEL_HEIGHTS) {
      ImFontConfig first;
      first.SizePixels = pixels;
      atlas.AddFontDefault(&first);
      ImFontConfig merged;
      merged.MergeMode = true;
      merged.FontData = const_cast<std::uint8_t*>(data);
      merged.FontDataSize = static_cast<int>(size);
      merged.FontDataOwnedByAtlas = false;
      merged.SizePixels = pixels * 1.25f;  // a CJK face baked larger, for its em
      merged.GlyphRanges = ranges.data();
      atlas.AddFont(&merged);
    }
    atlas.TexDesiredWidth = 1024;
    atlas.Build();
    for (const float pixels : PIXEL_HEIGHTS) {
      for (const ImWchar c : {ImWchar{'A'}, ImWchar{0x3042}, ImWchar{0x4E00}, ImWchar{0xAC00}, ranges[ranges.size() - 3]}) {
        render_late(library, data, size, pixels, c);
      }
    }
  }
  FT_Done_FreeType(library);
  return 0;
}
