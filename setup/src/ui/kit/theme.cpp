/*
 * Keeps the one palette in use and carries it into ImGui's style. A palette comes either from the
 * fixed dark colours or from the system's high contrast colours; use_palette stores it and
 * recolours the style, while apply_style resets the style, sets the spacing and borders, and puts
 * the stored palette back on. Both go through apply_palette, so on the same style they can run in
 * either order with the same result.
 */
#include "ui/kit/theme.h"

#include <windows.h>

namespace setup::theme {

namespace {

ImVec4 v4(ImU32 c) { return ImGui::ColorConvertU32ToFloat4(c); }

// A COLORREF holds red in its low byte and no alpha: 0x00FF8000 gives red 0, green 128, blue 255,
// and the alpha is set to 255 here.
ImU32 opaque(std::uint32_t colorref) {
  return IM_COL32(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF, 255);
}

// Built on first use, so palette() already answers with the dark colours before use_palette has
// been called.
Palette& current() {
  static Palette in_use = dark_palette();
  return in_use;
}

// Each setting that depends on high contrast is written in both cases, so switching back and forth
// leaves nothing behind from the previous palette. Spacing, padding and border sizes are not
// touched.
void apply_palette(ImGuiStyle& style, const Palette& p) {
  ImVec4* c = style.Colors;
  c[ImGuiCol_Text] = v4(p.text);
  // The dark palette's disabled_text is 0, which would be invisible, so muted_text stands in for
  // it there.
  c[ImGuiCol_TextDisabled] = v4(p.high_contrast ? p.disabled_text : p.muted_text);
  c[ImGuiCol_WindowBg] = v4(p.window_bg);
  c[ImGuiCol_ChildBg] = v4(p.window_bg);
  c[ImGuiCol_PopupBg] = v4(p.window_bg);
  c[ImGuiCol_Border] = v4(p.button_outline);
  c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_FrameBg] = v4(p.check_fill);
  c[ImGuiCol_FrameBgHovered] = v4(p.check_fill_hovered);
  c[ImGuiCol_FrameBgActive] = v4(p.check_fill_hovered);
  c[ImGuiCol_Button] = v4(p.secondary_fill);
  // In high contrast the fill stays the same under the pointer, so the button's text keeps the
  // background the system pairs it with; the palette's hovered outline colour differs instead.
  c[ImGuiCol_ButtonHovered] = v4(p.high_contrast ? p.secondary_fill : white(28));
  c[ImGuiCol_ButtonActive] = v4(p.high_contrast ? p.secondary_fill : white(28));
  c[ImGuiCol_CheckMark] = v4(p.check_mark);
  c[ImGuiCol_TextSelectedBg] = v4(p.selection);
  // The kit draws the focus ring itself (widgets.cpp, focus_ring); ImGui's
  // own, which the folder field would draw inside its call, shows nothing.
  c[ImGuiCol_NavHighlight] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_Separator] = v4(p.separator);
  // Nothing drawn see-through: a disabled control has its own colours.
  style.DisabledAlpha = p.high_contrast ? 1.0f : DISABLED_ALPHA;
  // Solid edges: blended ones would mix the system's colours into shades
  // of their own (a 1-point outline at 150 % a blurred 1.5-pixel line).
  style.AntiAliasedLines = !p.high_contrast;
  style.AntiAliasedFill = !p.high_contrast;
  // Without anti-aliasing a rounded corner would show as steps, so high contrast gets square ones,
  // as corner() also returns.
  style.FrameRounding = p.high_contrast ? 0.0f : FRAME_ROUNDING;
}

}  // namespace

Palette dark_palette() {
  Palette p;
  p.window_bg = WindowBg;
  p.panel_outline = white(30);
  p.text = TextColor;
  p.muted_text = MutedText;
  p.note_text = Accent;
  p.warning_text = Warning;
  p.separator = Separator;
  p.field_bg = DeepBg;
  p.field_text = TextColor;
  p.field_invalid_text = Warning;
  p.field_outline_hovered = OutlineHovered;
  p.primary_fill = Accent;
  p.primary_text = OnAccent;
  p.secondary_fill = QuietFill;
  p.secondary_text = TextColor;
  p.button_outline = OutlineIdle;
  p.button_outline_hovered = OutlineHovered;
  p.disabled_text = 0;
  p.check_fill = white(18);
  p.check_fill_hovered = white(30);
  p.check_outline = OutlineIdle;
  p.check_outline_hovered = OutlineHovered;
  p.check_mark = TextColor;
  p.check_mark_hovered = white(255);
  p.focus = Accent;
  p.focus_ring_outer = FocusRingOuter;
  p.focus_ring_inner = FocusRingInner;
  p.selection = AccentDark;
  p.selected_text = 0;
  p.progress_track = DeepBg;
  p.progress_fill = Accent;
  p.icon_success = Accent;
  p.icon_failure = Warning;
  p.icon_mark = OnAccent;
  p.box_fill = WarningTint;
  p.box_outline = WarningBorder;
  p.banner_name = white(255);
  p.banner_maker = SubtitleGray;
  p.banner_version = MutedText;
  p.close_cross = MutedText;
  p.close_cross_hovered = TextColor;
  p.close_hover_fill = white(28);
  return p;
}

// Text colours are set against the background the system pairs them with: window text on window,
// button text on button face, highlighted text on highlight. Muted, note and warning texts all
// become plain window text, so colour no longer tells them apart.
Palette high_contrast_palette(const SystemColors& system) {
  const ImU32 window = opaque(system.window), text = opaque(system.window_text);
  const ImU32 face = opaque(system.button_face), face_text = opaque(system.button_text);
  const ImU32 highlight = opaque(system.highlight), highlight_text = opaque(system.highlight_text);
  const ImU32 gray = opaque(system.gray_text), hot = opaque(system.hot_light);
  Palette p;
  p.high_contrast = true;
  p.window_bg = window;
  p.panel_outline = text;
  p.text = text;
  p.muted_text = text;
  p.note_text = text;
  p.warning_text = text;
  p.separator = text;
  p.field_bg = window;
  p.field_text = text;
  p.field_invalid_text = text;  // no system colour says "invalid": the disabled primary button does
  p.field_outline_hovered = hot;
  p.primary_fill = highlight;
  p.primary_text = highlight_text;
  p.secondary_fill = face;
  p.secondary_text = face_text;
  p.button_outline = face_text;
  p.button_outline_hovered = hot;
  p.disabled_text = gray;
  p.check_fill = window;
  p.check_fill_hovered = window;
  p.check_outline = text;
  p.check_outline_hovered = hot;
  p.check_mark = text;
  p.check_mark_hovered = hot;
  p.focus = highlight;
  p.focus_ring_outer = highlight;
  p.focus_ring_inner = window;
  p.selection = highlight;
  p.selected_text = highlight_text;
  p.progress_track = window;
  p.progress_fill = highlight;
  // Success and failure share one colour here, so the colour alone does not distinguish them.
  p.icon_success = highlight;
  p.icon_failure = highlight;
  p.icon_mark = highlight_text;
  p.box_fill = window;
  p.box_outline = text;
  p.banner_name = text;
  p.banner_maker = text;
  p.banner_version = text;
  p.close_cross = text;
  p.close_cross_hovered = hot;
  // Zero alpha leaves no visible fill; hovering shows in the cross, which turns to the hot colour.
  p.close_hover_fill = 0;
  return p;
}

// Other bits can be set while high contrast is off, so only this one is tested: 0x7E gives false,
// 0x7F true.
bool high_contrast_from_flags(std::uint32_t flags) { return (flags & HCF_HIGHCONTRASTON) != 0; }

Palette palette_for(bool high_contrast, const SystemColors& system) {
  return high_contrast ? high_contrast_palette(system) : dark_palette();
}

// The reference is to the stored object, which use_palette overwrites in place: a reference held
// across a change sees the new colours, a copied colour does not.
const Palette& palette() { return current(); }

float corner(float radius) { return palette().high_contrast ? 0.0f : radius; }

void use_palette(const Palette& palette, ImGuiStyle& style) {
  current() = palette;
  apply_palette(style, palette);
}

void apply_style(ImGuiStyle& style) {
  // The reset has to come first, since it discards everything set on the style before, including
  // what apply_palette wrote.
  style = ImGuiStyle();
  ImGui::StyleColorsDark(&style);

  style.ItemSpacing = ImVec2(ITEM_SPACING_X, ITEM_SPACING_Y);
  style.ItemInnerSpacing = ImVec2(ITEM_SPACING_X, ITEM_SPACING_Y);
  style.FramePadding = ImVec2(BUTTON_PADDING_X, BUTTON_PADDING_Y);
  style.WindowPadding = ImVec2(8, 6);  // tooltips; the window itself places everything itself
  style.WindowBorderSize = 0;
  style.WindowRounding = 0;
  style.FrameBorderSize = 1;
  style.PopupBorderSize = 1;
  // Comes after the reset, which put ImGui's defaults back for the colours, rounding,
  // anti-aliasing and disabled alpha that the palette decides.
  apply_palette(style, palette());
}

}  // namespace setup::theme
