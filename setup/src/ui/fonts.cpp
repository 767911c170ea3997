#include "ui/fonts.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "base/font_tables.h"
#include "base/path.h"
#include "base/utf.h"
#include "sys/files.h"
#include "sys/product.h"
#include "ui/assets.h"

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

std::uint32_t read_u32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// ImGui's size for the face that gives its em `em` pixels.
float imgui_size(const FontFace& face, float em) { return em * face.size_per_em; }

// Adds a face to the atlas where its bytes lie. ImGui 1.86 copies the bytes of
// a face the atlas does not own; claiming ownership avoids the copy, and
// giving it up right after keeps the atlas from ever freeing them.
ImFont* add_face(ImFontAtlas& atlas, ImFontConfig config, const FontFace& face, float em, const ImWchar* ranges) {
  config.FontData = const_cast<std::uint8_t*>(face.bytes.data());
  config.FontDataSize = static_cast<int>(face.bytes.size());
  config.FontNo = face.index;
  config.SizePixels = imgui_size(face, em);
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
    fonts.needs_rebuild = true;
  }
}

void note_range(FontSet& fonts, char32_t first, char32_t last) {
  for (char32_t c = first; c <= last; ++c) note_code(fonts, c);
}

}  // namespace

std::optional<FontFace> font_face(std::span<const std::uint8_t> bytes, int index) {
  if (bytes.size() < 12 || bytes.size() > 0x7FFFFFFF) return std::nullopt;
  // A collection's header lists its faces' offsets; check it lies inside.
  if (std::memcmp(bytes.data(), "ttcf", 4) == 0 &&
      (index < 0 || read_u32(bytes, 8) <= static_cast<std::uint32_t>(index) ||
       bytes.size() < 16 + 4 * static_cast<std::size_t>(index))) {
    return std::nullopt;
  }
  const int offset = stbtt_GetFontOffsetForIndex(bytes.data(), index);
  if (offset < 0 || !check_font_tables(bytes, static_cast<std::size_t>(offset)).ok()) return std::nullopt;
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, bytes.data(), offset)) return std::nullopt;
  const float per_pixel_height = stbtt_ScaleForPixelHeight(&info, 1.0f);
  const float per_em = stbtt_ScaleForMappingEmToPixels(&info, 1.0f);
  if (!(per_pixel_height > 0) || !(per_em > 0) || !std::isfinite(per_pixel_height) || !std::isfinite(per_em)) {
    return std::nullopt;  // no units per em, or an ascent no higher than the descent
  }
  return FontFace{bytes, index, per_em / per_pixel_height};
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
  if (is_cjk(lang)) {
    for (const FontCandidate& candidate : cjk_candidates(lang, windir_variable())) {
      auto file = map_whole_file(candidate.path);
      if (!file.ok()) continue;
      const std::optional<FontFace> face = font_face(file.value().bytes(), candidate.face_index);
      if (!face) continue;  // damaged, or not a font
      fonts.cjk_file = std::move(file.value());
      fonts.cjk = face;
      fonts.cjk_path = candidate.path;
      break;
    }
  }
  // What the first frame can need, and no more: every glyph costs baking time
  // in each of the ten fonts before the window first shows. A character that
  // turns up later (a typed folder name) is noted then and baked for the
  // next frame.
  note_range(fonts, 0x20, 0x7E);
  note_range(fonts, 0x2010, 0x2026);  // dashes, quotes, ellipsis
  note_code(fonts, 0xFFFD);
  for (std::size_t m = 0; m < MESSAGE_COUNT; ++m) note_text(fonts, message_text(static_cast<Msg>(m), lang));
  note_text(fonts, DISPLAY_NAME);
  return fonts;
}

void note_text(FontSet& fonts, std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    const unsigned char byte = static_cast<unsigned char>(utf8[pos]);
    if (byte < 0x80) {
      ++pos;
      continue;  // ASCII is always baked
    }
    note_code(fonts, decode_utf8(utf8, pos));
  }
}

void build_fonts(FontSet& fonts, ImFontAtlas& atlas, float scale) {
  atlas.Clear();
  fonts.fonts.clear();
  fonts.monospace = nullptr;
  fonts.ranges.clear();
  // Consecutive wanted characters become one range (ImWchar holds any code
  // point: ImGui is built with 32-bit characters).
  for (char32_t c = 1; c < 0x110000; ++c) {
    if (!fonts.wanted->test(c)) continue;
    char32_t last = c;
    while (last + 1 < 0x110000 && fonts.wanted->test(last + 1)) ++last;
    fonts.ranges.push_back(static_cast<ImWchar>(c));
    fonts.ranges.push_back(static_cast<ImWchar>(last));
    c = last;
  }
  fonts.ranges.push_back(0);

  const ImWchar* ranges = fonts.ranges.data();
  const auto add_cjk = [&](float em) {
    if (!fonts.cjk) return;
    ImFontConfig cjk;
    cjk.MergeMode = true;
    cjk.OversampleH = 1;
    set_name(cjk, "cjk");
    add_face(atlas, cjk, *fonts.cjk, em, ranges);
  };
  // The settings ImGui's AddFontDefault gives its face.
  const auto add_default = [&](float em, bool merge) {
    ImFontConfig face;
    face.MergeMode = merge;
    face.EllipsisChar = 0x0085;
    face.GlyphOffset.y = std::floor(imgui_size(fonts.default_face, em) / 13.0f);
    set_name(face, "default");
    return add_face(atlas, face, fonts.default_face, em, ranges);
  };
  const auto baked = [&](float size) { return std::round(size * scale * 2.0f) / 2.0f; };
  // The proportional family: noto-sans, the default face, cjk.
  for (const float size : FONT_SIZES) {
    ImFontConfig base;
    base.OversampleH = 2;
    base.OversampleV = 1;
    set_name(base, "noto-sans");
    fonts.fonts[size] = add_face(atlas, base, fonts.noto_sans, baked(size), ranges);
    add_default(baked(size), true);
    add_cjk(baked(size));
  }
  // The monospace family: the default face, then cjk; never Noto Sans.
  fonts.monospace = add_default(baked(MONOSPACE_SIZE), false);
  add_cjk(baked(MONOSPACE_SIZE));
  atlas.Build();
  for (auto& [size, font] : fonts.fonts) font->Scale = 1.0f / scale;  // layout in logical points
  fonts.monospace->Scale = 1.0f / scale;
  fonts.scale = scale;
  fonts.needs_rebuild = false;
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
