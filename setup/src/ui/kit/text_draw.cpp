#define IMGUI_DEFINE_MATH_OPERATORS
#include "ui/kit/text_draw.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "base/line_break.h"

namespace setup {

namespace {

// The lines of a text wrapped to `wrap` points in the font. ImGui's own
// wrapping breaks only at spaces (and after some punctuation), so CJK text
// would run on to the next space; break_lines also breaks between Chinese
// and Japanese characters, and keeps a path's names whole.
std::vector<TextLine> wrapped_lines(const ImFont* font, std::string_view text, float wrap) {
  return break_lines(text, wrap, [font](char32_t c) { return font->GetCharAdvance(static_cast<ImWchar>(c)) * font->Scale; });
}

std::string_view line_text(std::string_view text, const TextLine& line) {
  return text.substr(line.begin, line.end - line.begin);
}

}  // namespace

// Whether a vertex's texture coordinate lies on a glyph: outside every
// custom rectangle of the atlas (the white pixel and the baked lines that
// shapes are drawn with).
bool on_glyph(const ImFontAtlas& atlas, ImVec2 uv) {
  for (const ImFontAtlasCustomRect& r : atlas.CustomRects) {
    if (!r.IsPacked()) continue;
    const float u0 = r.X * atlas.TexUvScale.x, v0 = r.Y * atlas.TexUvScale.y;
    const float u1 = (r.X + r.Width) * atlas.TexUvScale.x, v1 = (r.Y + r.Height) * atlas.TexUvScale.y;
    if (uv.x >= u0 && uv.x <= u1 && uv.y >= v0 && uv.y <= v1) return false;
  }
  return true;
}

// ImGui puts a text's origin on a whole point (it truncates the position).
// At a DPI scale other than 1 a whole point can fall between two pixels,
// and the glyphs, rasterised for whole pixels, are then drawn blurred. This
// moves the glyphs drawn since `first_vertex` from where ImGui put the
// origin to the pixel nearest `origin`; the shapes drawn meanwhile stay.
void snap_text(ImDrawList* dl, int first_vertex, ImVec2 origin) {
  const ImVec2 fb = ImGui::GetIO().DisplayFramebufferScale;
  const float sx = fb.x > 0 ? fb.x : 1.0f, sy = fb.y > 0 ? fb.y : 1.0f;
  const ImVec2 shift(std::round(origin.x * sx) / sx - std::floor(origin.x),
                     std::round(origin.y * sy) / sy - std::floor(origin.y));
  if (shift.x == 0 && shift.y == 0) return;
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  for (int i = first_vertex; i < dl->VtxBuffer.Size; ++i) {
    ImDrawVert& v = dl->VtxBuffer[i];
    if (on_glyph(atlas, v.uv)) v.pos += shift;
  }
}

// ImGui draws a field's selected text in the field's text colour over the
// selection colour; where that pair is unreadable (window text on highlight,
// in high contrast) the glyphs drawn since `first_vertex` that lie on a
// selection rectangle (filled in `selection` between the same vertices) are
// given `color` instead.
void recolor_selected_text(ImDrawList* dl, int first_vertex, ImU32 selection, ImU32 color) {
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  const auto is_selection = [&](const ImDrawVert& v) {
    return !on_glyph(atlas, v.uv) && (v.col & ~IM_COL32_A_MASK) == (selection & ~IM_COL32_A_MASK);
  };
  // A filled rectangle is four vertices, and so is a glyph.
  constexpr int QUAD = 4;
  std::vector<ImRect> selected;
  for (int i = first_vertex; i + QUAD <= dl->VtxBuffer.Size;) {
    const ImDrawVert* v = &dl->VtxBuffer[i];
    if (on_glyph(atlas, v->uv)) {
      const ImVec2 centre = (v[0].pos + v[2].pos) * 0.5f;
      const bool on_selection =
          std::any_of(selected.begin(), selected.end(), [&](const ImRect& r) { return r.Contains(centre); });
      if (on_selection) {
        for (int k = 0; k < QUAD; ++k) dl->VtxBuffer[i + k].col = color;
      }
      i += QUAD;
    } else if (is_selection(*v)) {
      ImRect r(v->pos, v->pos);
      for (int k = 1; k < QUAD; ++k) r.Add(v[k].pos);
      selected.push_back(r);
      i += QUAD;
    } else {
      ++i;
    }
  }
}

// The size of the text, wrapped when `wrap` is positive.
ImVec2 text_size(Ui& ui, std::string_view text, float size, float wrap) {
  note_text(ui.fonts, text, size);
  const FontScope font(ui, size);
  if (wrap <= 0) return ImGui::CalcTextSize(text.data(), text.data() + text.size());
  const std::vector<TextLine> lines = wrapped_lines(ImGui::GetFont(), text, wrap);
  float width = 0;
  // Each line's width rounded up to a whole point as break_lines measured
  // it. ImGui::CalcTextSize rounds by adding 0.99999 in single precision,
  // which past 256 points turns a whole width into the next one: a line
  // exactly as wide as the column would measure a point wider.
  for (const TextLine& line : lines) {
    const std::string_view part = line_text(text, line);
    const float line_width =
        ImGui::GetFont()->CalcTextSizeA(ImGui::GetFontSize(), FLT_MAX, 0.0f, part.data(), part.data() + part.size()).x;
    width = std::max(width, std::ceil(line_width));
  }
  return ImVec2(width, static_cast<float>(lines.size()) * ImGui::GetFontSize());
}

float trailing_bearing(Ui& ui, std::string_view text, float size) {
  if (text.empty()) return 0;
  std::size_t last = text.size() - 1;
  while (last > 0 && (static_cast<unsigned char>(text[last]) & 0xC0) == 0x80) --last;
  unsigned int c = 0;
  ImTextCharFromUtf8(&c, text.data() + last, text.data() + text.size());
  const ImFont* font = font_of(ui.fonts, size);
  const ImFontGlyph* glyph = font->FindGlyph(static_cast<ImWchar>(c));
  if (!glyph) return 0;
  return std::max(0.0f, (glyph->AdvanceX - glyph->X1) * font->Scale);
}

// Draws the text with its top-left corner at `at`, wrapped when `wrap_width` is positive.
// Each line's origin on a whole pixel.
void draw_text(Ui& ui, ImVec2 at, std::string_view text, TextStyle style, float wrap_width) {
  note_text(ui.fonts, text, style.size);
  const ImFont* font = font_of(ui.fonts, style.size);
  const float line_height = font->FontSize * font->Scale;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const auto draw_line = [&](ImVec2 origin, std::string_view part) {
    const int first = dl->VtxBuffer.Size;
    dl->AddText(font, line_height, origin, style.color, part.data(), part.data() + part.size());
    snap_text(dl, first, origin);
  };
  if (wrap_width <= 0) {
    draw_line(at, text);
    return;
  }
  float y = at.y;
  for (const TextLine& line : wrapped_lines(font, text, wrap_width)) {
    draw_line(ImVec2(at.x, y), line_text(text, line));
    y += line_height;
  }
}

}  // namespace setup
