#include "ui/kit/fonts.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <glyph_area_budget.h>
#include <imgui_freetype.h>

#include "base/font_tables.h"
#include "base/path.h"
#include "base/utf.h"
#include "ui/kit/text_styles.h"
#include "sys/files.h"
#include "sys/product.h"
#include "ui/kit/assets.h"

namespace setup {

namespace {

// Names an atlas entry (ImGui keeps a fixed buffer; the names are short).
void set_name(ImFontConfig& config, std::string_view name) {
  const std::size_t length = std::min(name.size(), sizeof config.Name - 1);
  std::memcpy(config.Name, name.data(), length);
  config.Name[length] = '\0';
}

struct CjkRow {
  Lang lang;
  std::vector<const char*> files;
  int collection_face;
};

const CjkRow cjk_rows[] = {
    {Lang::ZhHans, {"msyh.ttc", "simhei.ttf", "simsun.ttc"}, 2},
    {Lang::ZhHant, {"msjh.ttc", "mingliu.ttc", "msyh.ttc"}, 3},
    {Lang::Ko, {"malgun.ttf", "gulim.ttc"}, 1},
    {Lang::Ja, {"YuGothM.ttc", "meiryo.ttc", "msgothic.ttc"}, 0},
};

// %WINDIR% when set and valid Unicode (an empty value is used as it is).
std::optional<std::string> windir_variable() {
  wchar_t buffer[MAX_PATH * 2];
  SetLastError(ERROR_SUCCESS);
  const DWORD n = GetEnvironmentVariableW(L"WINDIR", buffer, static_cast<DWORD>(std::size(buffer)));
  if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
  if (n >= std::size(buffer)) return std::nullopt;
  const std::wstring_view value(buffer, n);
  for (std::size_t i = 0; i < value.size(); ++i) {
    const wchar_t c = value[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < value.size() && value[i + 1] >= 0xDC00 && value[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return std::nullopt;  // not valid Unicode
    }
  }
  return utf8_from_utf16(value);
}

// Adds a face to the atlas where its bytes lie. ImGui 1.86 copies the bytes of
// a face the atlas does not own; claiming ownership avoids the copy, and
// giving it up right after keeps the atlas from ever freeing them.
ImFont* add_face(ImFontAtlas& atlas, ImFontConfig config, const FontFace& face, float pixels, const ImWchar* ranges) {
  config.FontData = const_cast<std::uint8_t*>(face.bytes.data());
  config.FontDataSize = static_cast<int>(face.bytes.size());
  config.FontNo = face.index;
  config.SizePixels = pixels;
  config.GlyphRanges = ranges;
  config.FontDataOwnedByAtlas = true;
  ImFont* font = atlas.AddFont(&config);
  atlas.ConfigData.back().FontDataOwnedByAtlas = false;
  return font;
}

// ImGui's default face, decompressed once by a scratch atlas.
std::vector<std::uint8_t> default_face_bytes() {
  ImFontAtlas scratch;
  scratch.AddFontDefault();
  const ImFontConfig& config = scratch.ConfigData.back();
  const auto* data = static_cast<const std::uint8_t*>(config.FontData);
  return std::vector<std::uint8_t>(data, data + config.FontDataSize);
}

void note_code(FontSet& fonts, char32_t c) {
  if (c >= 0x110000 || c < 0x20) return;
  if (!fonts.wanted->test(c)) {
    fonts.wanted->set(c);
    fonts.needs_rebuild = fonts.full_rebuild = true;
  }
}

void note_range(FontSet& fonts, char32_t first, char32_t last) {
  for (char32_t c = first; c <= last; ++c) note_code(fonts, c);
}

// Calls `code` for each character of the text above ASCII, which is always
// baked.
template <typename Code>
void for_each_non_ascii(std::string_view utf8, Code code) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    if (static_cast<unsigned char>(utf8[pos]) < 0x80) {
      ++pos;
      continue;
    }
    code(decode_utf8(utf8, pos));
  }
}

float nearest_size(float size) {
  float best = FONT_SIZES[0];
  for (const float s : FONT_SIZES) {
    if (std::fabs(s - size) < std::fabs(best - size)) best = s;
  }
  return best;
}

// Runs of consecutive characters of the set as ImGui's ranges (first, last),
// without the closing 0. ImWchar holds any code point: ImGui is built with
// 32-bit characters.
void append_ranges(const std::bitset<0x110000>& set, std::vector<ImWchar>& out) {
  for (char32_t c = 1; c < 0x110000; ++c) {
    if (!set.test(c)) continue;
    char32_t last = c;
    while (last + 1 < 0x110000 && set.test(last + 1)) ++last;
    out.push_back(static_cast<ImWchar>(c));
    out.push_back(static_cast<ImWchar>(last));
    c = last;
  }
}

// How the glyphs are rasterised: at `scale` pixels a point, into an atlas
// `width` pixels wide (0: ImGui's choice from the glyphs' area).
struct Bake {
  float scale;
  int width;
};

// The pixel height a CJK face is baked at for a text of `pixels`: the
// text's, or more where its ideographs would be narrower than the smallest
// em that stays legible.
float cjk_pixels(const FontFace& cjk, float pixels, float scale) {
  // Whole pixels, rounded up: FreeType rasterises at the whole pixels of the
  // height, and its em must not fall below the smallest.
  return std::max(pixels, std::ceil(CJK_MIN_EM * scale * cjk.height_per_em));
}

// The most glyph area one bake renders: what the texture holds (a bake past
// it could not fit), of the largest side at most, and of 1024 at least,
// where the embedded faces alone fit. The builder's packer then has eight
// times the area in its rows, or more, at any width it is given.
long long glyph_area_budget(int limit) {
  const long long side = std::clamp(limit, 1024, LARGEST_ATLAS);
  return side * side;
}

// Bakes the fonts; whether every glyph was rasterised and the atlas fits
// `limit` pixels each way.
bool add_fonts(FontSet& fonts, ImFontAtlas& atlas, const Bake& bake, int limit) {
  atlas.Clear();
  atlas.Flags |= ImFontAtlasFlags_NoMouseCursors;  // the system draws the pointer
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas.FontBuilderFlags = FONT_BUILDER_FLAGS;
  atlas.TexDesiredWidth = bake.width;
  fonts.fonts.clear();
  const auto add_cjk = [&](float pixels, const ImWchar* ranges) {
    if (!fonts.cjk) return;
    ImFontConfig cjk;
    cjk.MergeMode = true;
    set_name(cjk, "cjk");
    add_face(atlas, cjk, *fonts.cjk, cjk_pixels(*fonts.cjk, pixels, bake.scale), ranges);
  };
  // The settings ImGui's AddFontDefault gives its face.
  const auto add_default = [&](float pixels, bool merge, const ImWchar* ranges) {
    ImFontConfig face;
    face.MergeMode = merge;
    face.EllipsisChar = 0x0085;
    face.GlyphOffset.y = std::floor(pixels / 13.0f);
    set_name(face, "default");
    return add_face(atlas, face, fonts.default_face, pixels, ranges);
  };
  // The proportional family: noto-sans, the default face, cjk.
  for (const float size : FONT_SIZES) {
    const ImWchar* ranges = fonts.size_ranges[size].data();
    const float pixels = size * bake.scale;
    ImFontConfig base;
    set_name(base, "noto-sans");
    fonts.fonts[size] = add_face(atlas, base, fonts.noto_sans, pixels, ranges);
    add_default(pixels, true, ranges);
    add_cjk(pixels, ranges);
  }
  // The monospace family: the default face, then cjk; never Noto Sans.
  fonts.monospace = add_default(MONOSPACE_SIZE * bake.scale, false, fonts.ranges.data());
  add_cjk(MONOSPACE_SIZE * bake.scale, fonts.ranges.data());
  const GlyphAreaBudget budget(glyph_area_budget(limit));
  atlas.Build();
  return !budget.exceeded() && atlas.TexWidth <= limit && atlas.TexHeight <= limit;
}

// The first free row below everything the build packed.
int first_free_row(const ImFontAtlas& atlas) {
  float used = 0;
  for (const ImFont* font : atlas.Fonts) {
    for (const ImFontGlyph& g : font->Glyphs) used = std::max(used, g.V1 * static_cast<float>(atlas.TexHeight));
  }
  for (const ImFontAtlasCustomRect& r : atlas.CustomRects) {
    if (r.IsPacked()) used = std::max(used, static_cast<float>(r.Y + r.Height));
  }
  return static_cast<int>(std::ceil(used)) + atlas.TexGlyphPadding;
}

struct FreeTypeLibrary {
  FT_Library library = nullptr;
  FreeTypeLibrary() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  ~FreeTypeLibrary() {
    if (library) FT_Done_FreeType(library);
  }
  FreeTypeLibrary(const FreeTypeLibrary&) = delete;
  FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
};

struct FaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FaceHandle = std::unique_ptr<FT_FaceRec_, FaceCloser>;

// A face opened from its bytes with its Unicode character map selected, as
// the toolkit's builder opens it; empty when FreeType refuses it.
FaceHandle open_face(FT_Library library, std::span<const std::uint8_t> bytes, int index) {
  FT_Face face = nullptr;
  if (!library || FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), index, &face) != 0) {
    return nullptr;
  }
  FaceHandle owner(face);
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) return nullptr;
  return owner;
}

// FreeType's faces for the atlas's entries, opened as they are first asked
// for while glyphs are added, and closed together after.
struct GlyphFaces {
  FreeTypeLibrary library;
  std::map<const ImFontConfig*, FaceHandle> faces;

  // The entry's face at its size, as the builder sets it: ascent minus
  // descent the entry's whole pixels high.
  FT_Face of(const ImFontConfig& cfg) {
    auto [at, added] = faces.try_emplace(&cfg);
    if (!added) return at->second.get();
    const auto* data = static_cast<const std::uint8_t*>(cfg.FontData);
    at->second = open_face(library.library, {data, static_cast<std::size_t>(cfg.FontDataSize)}, cfg.FontNo);
    if (!at->second) return nullptr;
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    request.height = static_cast<FT_Long>(static_cast<std::uint32_t>(cfg.SizePixels) * 64);
    if (FT_Request_Size(at->second.get(), &request) != 0) at->second.reset();
    return at->second.get();
  }
};

FT_Int32 glyph_load_flags(unsigned builder_flags) {
  // How the toolkit's builder loads a glyph for its flags (outlines only).
  FT_Int32 flags = FT_LOAD_NO_BITMAP;
  if (builder_flags & ImGuiFreeTypeBuilderFlags_NoHinting) flags |= FT_LOAD_NO_HINTING;
  if (builder_flags & ImGuiFreeTypeBuilderFlags_NoAutoHint) flags |= FT_LOAD_NO_AUTOHINT;
  if (builder_flags & ImGuiFreeTypeBuilderFlags_ForceAutoHint) flags |= FT_LOAD_FORCE_AUTOHINT;
  if (builder_flags & ImGuiFreeTypeBuilderFlags_LightHinting) {
    flags |= FT_LOAD_TARGET_LIGHT;
  } else if (builder_flags & ImGuiFreeTypeBuilderFlags_MonoHinting) {
    flags |= FT_LOAD_TARGET_MONO;
  } else {
    flags |= FT_LOAD_TARGET_NORMAL;
  }
  return flags;
}

// Rasterises one character into the atlas's free rows for the font, from
// the first face of its chain that has it, exactly as the toolkit's builder
// would (the face's size, hinting, offsets and advance), and adds the glyph.
// False when there is no room left.
bool add_glyph(FontSet& fonts, ImFontAtlas& atlas, GlyphFaces& faces, ImFont* font, char32_t c) {
  for (ImFontConfig& cfg : atlas.ConfigData) {
    if (cfg.DstFont != font) continue;
    FT_Face face = faces.of(cfg);
    if (!face) continue;
    const FT_UInt glyph_index = FT_Get_Char_Index(face, c);
    if (!glyph_index) continue;
    // The builder takes the character from the first face that maps it,
    // and draws none when that face cannot load or render it.
    if (FT_Load_Glyph(face, glyph_index, glyph_load_flags(cfg.FontBuilderFlags | atlas.FontBuilderFlags)) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0 || face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
      return true;
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows), gap = atlas.TexGlyphPadding;
    if (fonts.shelf_x + w + gap > atlas.TexWidth) {  // the next row
      fonts.shelf_y += fonts.shelf_height + gap;
      fonts.shelf_x = 0;
      fonts.shelf_height = 0;
    }
    if (w + gap > atlas.TexWidth || fonts.shelf_y + h + gap > atlas.TexHeight) return false;
    const int x = fonts.shelf_x, y = fonts.shelf_y;
    fonts.shelf_x += w + gap;
    fonts.shelf_height = std::max(fonts.shelf_height, h);
    // The atlas's own pixels only where they are still kept (asking ImGui
    // for them would rebuild them).
    AlphaPatch patch{x, y, w, h, std::vector<std::uint8_t>(std::size_t(w) * h)};
    for (int row = 0; row < h; ++row) {
      const unsigned char* from = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
      std::copy(from, from + w, patch.alpha.begin() + std::ptrdiff_t(row) * w);
      const std::size_t at = std::size_t(y + row) * atlas.TexWidth + x;
      if (atlas.TexPixelsAlpha8) std::copy(from, from + w, atlas.TexPixelsAlpha8 + at);
      if (atlas.TexPixelsRGBA32) {  // the converted copy, when made
        for (int i = 0; i < w; ++i) atlas.TexPixelsRGBA32[at + i] = IM_COL32(255, 255, 255, from[i]);
      }
    }
    if (w > 0 && h > 0) fonts.patches.push_back(std::move(patch));
    const float u = 1.0f / static_cast<float>(atlas.TexWidth), v = 1.0f / static_cast<float>(atlas.TexHeight);
    const float x0 = static_cast<float>(face->glyph->bitmap_left) + cfg.GlyphOffset.x;
    const float y0 = static_cast<float>(-face->glyph->bitmap_top) + cfg.GlyphOffset.y + std::floor(font->Ascent + 0.5f);
    const float advance = static_cast<float>((face->glyph->advance.x + 63) / 64);
    font->AddGlyph(&cfg, static_cast<ImWchar>(c), x0, y0, x0 + static_cast<float>(w), y0 + static_cast<float>(h),
                   static_cast<float>(x) * u, static_cast<float>(y) * v, static_cast<float>(x + w) * u,
                   static_cast<float>(y + h) * v, advance);
    return true;
  }
  return true;  // no face has it: drawn as ImGui draws missing glyphs
}

// How much of its thread's processor time a CJK face may take to load the
// characters of the language's texts once, at one size, before it is passed
// over. The bake loads each of them again at ten sizes, and a rebuild does
// so anew. Real faces take a few milliseconds (Noto CJK's CFF outlines, the
// Japanese texts' 118 from it: 7 ms here under Wine); a face whose charstrings run
// to FreeType's limit of 20 million operations takes some 45 ms a glyph,
// seconds for the texts, and ten times that to bake. Processor time rather
// than the clock's, so that a busy machine does not pass over a real face;
// within this, a face costs the first frame at most about eleven times it.
constexpr double CJK_PROBE_SECONDS = 0.2;

double thread_seconds() {
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0.0;
  const auto ticks = [](const FILETIME& t) { return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
  return static_cast<double>(ticks(kernel) + ticks(user)) * 1e-7;  // 100 ns ticks
}

// Whether the face loads, as the toolkit's builder loads them, the
// characters of `wanted` that it would draw (those Noto Sans, first in the
// chain, lacks) at its smallest pixel height within CJK_PROBE_SECONDS.
bool loads_in_time(const FontFace& face, const FontFace& noto_sans, const std::vector<ImWchar>& wanted) {
  FreeTypeLibrary library;
  const FaceHandle cjk = open_face(library.library, face.bytes, face.index);
  const FaceHandle first = open_face(library.library, noto_sans.bytes, noto_sans.index);
  if (!cjk || !first) return false;
  FT_Size_RequestRec request{};
  request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
  request.height = static_cast<FT_Long>(cjk_pixels(face, FONT_SIZES[0], 1.0f)) * 64;
  if (FT_Request_Size(cjk.get(), &request) != 0) return false;
  const double start = thread_seconds();
  for (std::size_t i = 0; i + 1 < wanted.size(); i += 2) {
    for (char32_t c = wanted[i]; c <= wanted[i + 1]; ++c) {
      if (FT_Get_Char_Index(first.get(), c)) continue;
      const FT_UInt glyph = FT_Get_Char_Index(cjk.get(), c);
      if (!glyph) continue;
      FT_Load_Glyph(cjk.get(), glyph, glyph_load_flags(FONT_BUILDER_FLAGS));
      if (thread_seconds() - start > CJK_PROBE_SECONDS) return false;
    }
  }
  return true;
}

}  // namespace

std::optional<FontFace> font_face(std::span<const std::uint8_t> bytes, int index) {
  if (bytes.size() > 0x7FFFFFFF || index > 0xFFFF || !check_table_directory(bytes, index).ok()) return std::nullopt;
  FreeTypeLibrary library;
  const FaceHandle face = open_face(library.library, bytes, index);
  if (!face || !FT_IS_SCALABLE(face.get())) return std::nullopt;
  const FaceMetrics metrics{face->units_per_EM, face->ascender, face->descender,
                            static_cast<int>(face->bbox.xMin), static_cast<int>(face->bbox.yMin),
                            static_cast<int>(face->bbox.xMax), static_cast<int>(face->bbox.yMax)};
  if (!check_face_proportions(metrics).ok()) return std::nullopt;
  return FontFace{bytes, index, static_cast<float>(face->ascender - face->descender) / face->units_per_EM};
}

std::vector<FontCandidate> cjk_candidates(Lang lang, std::optional<std::string> windir) {
  std::vector<FontCandidate> out;
  for (const CjkRow& row : cjk_rows) {
    if (row.lang != lang) continue;
    const std::string fonts_dir = join_path(windir.value_or("C:\\Windows"), "Fonts");
    for (const char* file : row.files) out.push_back({join_path(fonts_dir, file), 0});
    out.push_back({join_path("/usr/share/fonts/opentype/noto", "NotoSansCJK-Regular.ttc"), row.collection_face});
    out.push_back({join_path("/usr/share/fonts/noto-cjk", "NotoSansCJK-Regular.ttc"), row.collection_face});
  }
  return out;
}

FontSet load_font_set(Lang lang) {
  FontSet fonts;
  fonts.noto_sans = font_face(assets::noto_sans(), 0).value();
  fonts.default_bytes = default_face_bytes();
  fonts.default_face = font_face(fonts.default_bytes, 0).value();
  // What the first frame can need, and no more: every glyph costs baking time
  // in each of the ten fonts before the window first shows. A character that
  // turns up later (a typed folder name) is noted then and baked for the
  // next frame.
  note_range(fonts, 0x20, 0x7E);
  note_range(fonts, 0x2010, 0x2026);  // dashes, quotes, ellipsis
  note_code(fonts, 0xFFFD);
  // The reasons under the folder field show in the warning style only: in
  // that size alone they cost no room in the other nine.
  for (std::size_t m = 0; m < MESSAGE_COUNT; ++m) {
    const Msg msg = static_cast<Msg>(m);
    if (is_folder_reason(msg)) {
      note_text(fonts, message_text(msg, lang), text_style::warning().size);
    } else {
      note_text(fonts, message_text(msg, lang));
    }
  }
  note_text(fonts, DISPLAY_NAME);
  if (is_cjk(lang)) {
    std::vector<ImWchar> wanted;
    append_ranges(*fonts.wanted, wanted);
    for (const FontCandidate& candidate : cjk_candidates(lang, windir_variable())) {
      auto file = map_whole_file(candidate.path);
      if (!file.ok()) continue;
      const std::optional<FontFace> face = font_face(file.value().bytes(), candidate.face_index);
      if (!face) continue;  // damaged, or not a font
      if (!loads_in_time(*face, fonts.noto_sans, wanted)) continue;
      fonts.cjk_file = std::move(file.value());
      fonts.cjk = face;
      fonts.cjk_path = candidate.path;
      break;
    }
  }
  return fonts;
}

void note_text(FontSet& fonts, std::string_view utf8) {
  for_each_non_ascii(utf8, [&](char32_t c) { note_code(fonts, c); });
}

void note_text(FontSet& fonts, std::string_view utf8, float size) {
  std::set<char32_t>& extra = fonts.extra[nearest_size(size)];
  for_each_non_ascii(utf8, [&](char32_t c) {
    if (c < 0x20 || c >= 0x110000 || fonts.wanted->test(c)) return;
    if (!extra.insert(c).second) return;
    fonts.pending.emplace_back(nearest_size(size), c);
    fonts.needs_rebuild = true;
  });
}

void build_fonts(FontSet& fonts, ImFontAtlas& atlas, float scale, int texture_limit) {
  fonts.ranges.clear();
  append_ranges(*fonts.wanted, fonts.ranges);
  fonts.size_ranges.clear();
  for (const float size : FONT_SIZES) {
    std::vector<ImWchar>& ranges = fonts.size_ranges[size];
    ranges = fonts.ranges;
    for (const char32_t c : fonts.extra[size]) {
      ranges.push_back(static_cast<ImWchar>(c));
      ranges.push_back(static_cast<ImWchar>(c));
    }
    ranges.push_back(0);
  }
  fonts.ranges.push_back(0);

  // From the sharpest to the smallest, until the atlas fits: ImGui's width,
  // the largest width, glyphs at scale 1.
  const int limit = std::clamp(texture_limit, 256, LARGEST_ATLAS);
  const Bake bakes[] = {{scale, 0}, {scale, limit}, {1.0f, limit}};
  const Bake* used = nullptr;
  bool fits = false;
  for (const Bake& bake : bakes) {
    if (bake.scale > scale) continue;
    used = &bake;
    if ((fits = add_fonts(fonts, atlas, bake, limit))) break;
  }
  if (!fits && fonts.cjk) {
    // A CJK face whose glyphs no texture holds (its outlines far larger
    // than its em): the window's text without it rather than an atlas the
    // renderer refuses, or the other faces' glyphs left out.
    fonts.cjk.reset();
    fonts.cjk_file = MappedFile{};
    fonts.cjk_path.clear();
    build_fonts(fonts, atlas, scale, texture_limit);
    return;
  }
  for (auto& [size, font] : fonts.fonts) font->Scale = 1.0f / used->scale;  // layout in logical points
  fonts.monospace->Scale = 1.0f / used->scale;
  fonts.scale = scale;
  fonts.baked_scale = used->scale;
  fonts.texture_limit = texture_limit;
  fonts.needs_rebuild = fonts.full_rebuild = false;
  fonts.rebuilt = true;
  fonts.patches.clear();  // the new pixels hold every glyph
  fonts.pending.clear();
  fonts.shelf_x = fonts.shelf_height = 0;
  fonts.shelf_y = first_free_row(atlas);
}

bool refresh_fonts(FontSet& fonts, ImFontAtlas& atlas, float scale, int texture_limit) {
  const bool too_big = atlas.TexWidth > texture_limit || atlas.TexHeight > texture_limit;
  if (fonts.full_rebuild || fonts.scale != scale || (texture_limit != fonts.texture_limit && too_big) ||
      !atlas.IsBuilt()) {
    build_fonts(fonts, atlas, scale, texture_limit);
    return true;
  }
  // A smaller limit than the atlas was made for matters only when the atlas
  // is larger than it.
  fonts.texture_limit = texture_limit;
  if (fonts.pending.empty()) return false;
  std::set<ImFont*> grown;
  GlyphFaces faces;
  for (const auto& [size, c] : fonts.pending) {
    ImFont* font = fonts.fonts[size];
    if (!add_glyph(fonts, atlas, faces, font, c)) {
      build_fonts(fonts, atlas, scale, texture_limit);
      return true;
    }
    grown.insert(font);
  }
  for (ImFont* font : grown) font->BuildLookupTable();
  fonts.pending.clear();
  fonts.needs_rebuild = false;
  return true;
}

ImFont* font_of(const FontSet& fonts, float size) {
  ImFont* best = nullptr;
  float best_distance = 1e9f;
  for (const auto& [baked, font] : fonts.fonts) {
    const float distance = std::fabs(baked - size);
    if (distance < best_distance) best = font, best_distance = distance;
  }
  return best;
}

}  // namespace setup
