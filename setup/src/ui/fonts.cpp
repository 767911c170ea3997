#include "ui/fonts.h"

#include <windows.h>

#include <cmath>
#include <cstdio>

#include "base/path.h"
#include "base/utf.h"
#include "sys/files.h"
#include "sys/product.h"
#include "ui/assets.h"

namespace setup {

namespace {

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
  if (is_cjk(lang)) {
    for (const FontCandidate& candidate : cjk_candidates(lang, windir_variable())) {
      auto bytes = read_whole_file(candidate.path);
      if (!bytes.ok()) continue;
      fonts.cjk_bytes = std::move(bytes.value());
      fonts.cjk_face = candidate.face_index;
      fonts.cjk_path = candidate.path;
      break;
    }
  }
  note_range(fonts, 0x20, 0x7E);
  note_range(fonts, 0xA0, 0x17F);  // Latin-1 and Latin Extended-A
  note_range(fonts, 0x400, 0x45F);  // Cyrillic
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
  // Consecutive wanted characters become one range; ImWchar is 16 bits here,
  // so the BMP is what can be baked.
  for (char32_t c = 1; c < 0x10000; ++c) {
    if (!fonts.wanted->test(c)) continue;
    char32_t last = c;
    while (last + 1 < 0x10000 && fonts.wanted->test(last + 1)) ++last;
    fonts.ranges.push_back(static_cast<ImWchar>(c));
    fonts.ranges.push_back(static_cast<ImWchar>(last));
    c = last;
  }
  fonts.ranges.push_back(0);

  const auto noto = assets::noto_sans();
  const auto add_cjk = [&](float pixels) {
    if (fonts.cjk_bytes.empty()) return;
    ImFontConfig cjk;
    cjk.MergeMode = true;
    cjk.FontDataOwnedByAtlas = false;  // kept in the font set for the life of the window
    cjk.FontNo = fonts.cjk_face;
    cjk.OversampleH = 1;
    std::snprintf(cjk.Name, sizeof cjk.Name, "cjk");
    atlas.AddFontFromMemoryTTF(fonts.cjk_bytes.data(), static_cast<int>(fonts.cjk_bytes.size()), pixels, &cjk,
                               fonts.ranges.data());
  };
  const auto add_default = [&](float pixels, bool merge) {
    ImFontConfig face;
    face.MergeMode = merge;
    face.SizePixels = pixels;
    face.GlyphRanges = fonts.ranges.data();
    ImFont* font = atlas.AddFontDefault(&face);
    std::snprintf(atlas.ConfigData.back().Name, sizeof face.Name, "default");
    return font;
  };
  // The proportional family: noto-sans, the default face, cjk.
  for (const float size : FONT_SIZES) {
    const float pixels = std::round(size * scale * 2.0f) / 2.0f;
    ImFontConfig base;
    base.FontDataOwnedByAtlas = false;  // the embedded bytes are used where they lie
    base.OversampleH = 2;
    base.OversampleV = 1;
    std::snprintf(base.Name, sizeof base.Name, "noto-sans");
    fonts.fonts[size] = atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(noto.data()),
                                                   static_cast<int>(noto.size()), pixels, &base, fonts.ranges.data());
    add_default(pixels, true);
    add_cjk(pixels);
  }
  // The monospace family: the default face, then cjk; never Noto Sans.
  fonts.monospace = add_default(std::round(MONOSPACE_SIZE * scale * 2.0f) / 2.0f, false);
  add_cjk(std::round(MONOSPACE_SIZE * scale * 2.0f) / 2.0f);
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
