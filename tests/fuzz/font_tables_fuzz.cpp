// Font files from the system: any bytes go through the window's checks
// (the table directory, FreeType opening the face with a Unicode character
// map, the proportions, loading its characters once in good time), and a
// face they accept goes through everything the
// window then does with it: the toolkit's FreeType builder bakes the
// window's ten merged fonts (the text sizes and the monospace one) with
// light hinting at a DPI scale taken from the input, the face merged after
// another one and sized for its least em as the window merges its CJK face,
// into an atlas 1024 pixels wide (Windows' generic OpenGL) under the
// window's glyph-area budget; and FreeType loads and renders a few more
// characters the way the window adds one to a built atlas. The face index
// of a collection comes from the input too (the window opens faces 0 to 3).
// AddressSanitizer and UndefinedBehaviorSanitizer report a read or write
// outside a buffer (the builder's scratch buffers and texture take every
// glyph FreeType renders), and libFuzzer a run away.
#include <imgui.h>
#include <imgui_freetype.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <glyph_area_budget.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "base/font_tables.h"
#include "fuzz_support.h"

namespace {

// The window's text sizes in points, the monospace one last, and the DPI
// scales it is seen at (ui/kit/fonts.h).
constexpr float SIZES[] = {12.5f, 13.5f, 14.0f, 14.5f, 15.0f, 15.5f, 20.0f, 24.0f, 26.0f, 14.0f};
constexpr float SCALES[] = {1.0f, 1.25f, 1.5f, 2.0f, 3.0f};
constexpr float CJK_MIN_EM = 12.0f;
// The atlas's width and the glyph area a bake renders at most, at the
// smallest texture limit the window meets.
constexpr int ATLAS_WIDTH = 1024;
constexpr long long GLYPH_AREA_BUDGET = 1024LL * 1024;
// The builder's packer's rows.
constexpr int PACKER_ROWS = 32 * 1024;
// The processor time the window allows a face to load its characters once.
constexpr double PROBE_SECONDS = 0.2;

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

// The window's checks of a face, in its order; its height per em when they
// pass, else 0.
float accepted(FT_Library library, const std::uint8_t* data, std::size_t size, int index) {
  if (!setup::check_table_directory({data, size}, index).ok()) return 0.0f;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), index, &face) != 0) return 0.0f;
  const bool ok = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0 && FT_IS_SCALABLE(face) &&
                  setup::check_face_proportions({face->units_per_EM, face->ascender, face->descender,
                                                 static_cast<int>(face->bbox.xMin), static_cast<int>(face->bbox.yMin),
                                                 static_cast<int>(face->bbox.xMax), static_cast<int>(face->bbox.yMax)})
                      .ok();
  const float height_per_em = ok ? static_cast<float>(face->ascender - face->descender) / face->units_per_EM : 0.0f;
  FT_Done_Face(face);
  return height_per_em;
}

// Whether the face loads the characters at the pixel height in the time the
// window allows it (the window's face choice).
bool loads_in_time(FT_Library library, const std::uint8_t* data, std::size_t size, int index, float pixels,
                   const std::vector<ImWchar>& characters) {
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), index, &face) != 0) return false;
  FT_Size_RequestRec request{};
  request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
  request.height = static_cast<FT_Long>(static_cast<std::uint32_t>(pixels) * 64);
  bool in_time = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0 && FT_Request_Size(face, &request) == 0;
  const std::clock_t start = std::clock();
  for (std::size_t i = 0; in_time && i < characters.size(); ++i) {
    if (const FT_UInt glyph = FT_Get_Char_Index(face, characters[i])) {
      FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT);
    }
    in_time = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC <= PROBE_SECONDS;
  }
  FT_Done_Face(face);
  return in_time;
}

// A glyph added to a built atlas: loaded and rendered as the builder does.
void render_late(FT_Library library, const std::uint8_t* data, std::size_t size, int index, float pixels, ImWchar c) {
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), index, &face) != 0) return;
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
  const bool collection = std::equal(data, data + 4, "ttcf");
  const int index = collection ? data[size - 1] % 4 : 0;
  const float scale = SCALES[data[size - 2] % std::size(SCALES)];
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return 0;
  const float height_per_em = accepted(library, data, size, index);
  const std::vector<ImWchar> wanted = characters(data, size);
  if (height_per_em > 0 &&
      loads_in_time(library, data, size, index, std::ceil(CJK_MIN_EM * height_per_em), wanted)) {
    std::vector<ImWchar> ranges;
    for (const ImWchar c : wanted) ranges.insert(ranges.end(), {c, c});
    ranges.push_back(0);
    // ImGui's default face first, the input merged after it at the pixel
    // height of its least em, as the window merges its CJK face.
    ImFontAtlas atlas;
    atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    atlas.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
    atlas.Flags |= ImFontAtlasFlags_NoMouseCursors;
    std::vector<float> merged_pixels;
    for (const float points : SIZES) {
      const float pixels = points * scale;
      ImFontConfig first;
      first.SizePixels = pixels;
      atlas.AddFontDefault(&first);
      ImFontConfig merged;
      merged.MergeMode = true;
      merged.FontData = const_cast<std::uint8_t*>(data);
      merged.FontDataSize = static_cast<int>(size);
      merged.FontNo = index;
      merged.FontDataOwnedByAtlas = false;
      merged.SizePixels = std::max(pixels, std::ceil(CJK_MIN_EM * scale * height_per_em));
      merged.GlyphRanges = ranges.data();
      atlas.AddFont(&merged);
      merged_pixels.push_back(merged.SizePixels);
    }
    atlas.TexDesiredWidth = ATLAS_WIDTH;
    {
      const setup::GlyphAreaBudget budget(GLYPH_AREA_BUDGET);
      atlas.Build();
    }
    fuzz::check(atlas.TexWidth == ATLAS_WIDTH && atlas.TexHeight <= PACKER_ROWS, "the glyphs fit the packer's rows");
    for (const float pixels : {merged_pixels.front(), merged_pixels[std::size(SIZES) - 2]}) {
      for (const ImWchar c : {ImWchar{'A'}, ImWchar{0x3042}, ImWchar{0x4E00}, ImWchar{0xAC00}, ranges[ranges.size() - 3]}) {
        render_late(library, data, size, index, pixels, c);
      }
    }
  }
  FT_Done_FreeType(library);
  return 0;
}
