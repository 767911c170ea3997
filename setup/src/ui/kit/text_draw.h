// Text as the window draws it, on top of Dear ImGui's own text drawing:
// wrapped between CJK characters as well as at spaces, each line's origin
// on a whole pixel at any DPI scale, and a field's selected text recoloured
// where the palette says ImGui's colour would be unreadable. Every text is
// noted with its size first, so the fonts bake what it needs.
#pragma once

#include <imgui.h>

#include <string_view>

#include "ui/kit/fonts.h"
#include "ui/kit/frame.h"
#include "ui/kit/text_styles.h"

namespace setup {

// The font of the size pushed for as long as the scope lasts.
struct FontScope {
  FontScope(Ui& ui, float size) { ImGui::PushFont(font_of(ui.fonts, size)); }
  ~FontScope() { ImGui::PopFont(); }
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;
};

// Whether a vertex's texture coordinate lies on a glyph: outside every
// custom rectangle of the atlas (the white pixel and the baked lines that
// shapes are drawn with).
bool on_glyph(const ImFontAtlas& atlas, ImVec2 uv);

// Moves the glyphs drawn since `first_vertex` so that the text's origin,
// put by ImGui on a whole point, lands on the pixel nearest `origin`; the
// shapes drawn meanwhile stay.
void snap_text(ImDrawList* dl, int first_vertex, ImVec2 origin);

// Gives the glyphs drawn since `first_vertex` that lie on a selection
// rectangle (filled in `selection` between the same vertices) `color`.
void recolor_selected_text(ImDrawList* dl, int first_vertex, ImU32 selection, ImU32 color);

// The size of the text, wrapped when `wrap` is positive.
ImVec2 text_size(Ui& ui, std::string_view text, float size, float wrap = -1.0f);

// How far the text's advance reaches past the ink of its last character
// (that glyph's right side bearing), in points; 0 for an empty text.
float trailing_bearing(Ui& ui, std::string_view text, float size);

// Draws the text with its top-left corner at `at`, wrapped when
// `wrap_width` is positive; each line's origin on a whole pixel.
void draw_text(Ui& ui, ImVec2 at, std::string_view text, TextStyle style, float wrap_width = 0.0f);

}  // namespace setup
