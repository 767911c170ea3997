// The window's colours and spacing, mapped onto the toolkit's style.
//
// How the look is expressed in Dear ImGui:
// - Colours are straight (not premultiplied) RGBA, as ImGui blends them:
//   "white at alpha 28" is IM_COL32(255, 255, 255, 28).
// - The window is always dark: ImGui::StyleColorsDark is the start, then
//   every colour below is written over it; the Windows light or dark setting
//   is never read.
// - Idle, hovered and active widget fills are ImGuiCol_FrameBg*, the weak
//   fills of buttons ImGuiCol_Button*; widget outlines are ImGuiCol_Border
//   with FrameBorderSize 1 (the hovered outline is drawn by the program's own
//   widgets, which know their hover state).
// - The darkest background (behind the text field) is DeepBg, set on the
//   text field where it is drawn; the text selection is AccentDark, the
//   folder field's outline while it takes the keys Accent.
// - The keyboard focus ring is the kit's own, not ImGui's navigation
//   highlight (which the style makes transparent): two solid bands around
//   the control, FOCUS_BAND thick each, FocusRingInner next to it and
//   FocusRingOuter outside. Each control's colours stand 3:1 off one of the
//   two (the gold primary button off the inner one, the dark controls off
//   the outer one), and the outer one stands 3:1 off the panel.
// - Spacing: ItemSpacing 8 x 6, FramePadding 12 x 5 (a button's text
//   margin); the minimum interactive height of 26 and the 18/10 check box are
//   applied by the program's widgets.
// - A disabled widget is drawn at ImGuiStyle::DisabledAlpha (0.5).
//
// The painters take every colour from one palette (palette()): the dark
// one above, or, while Windows' high-contrast mode is on, one made of the
// system's colours only (window and window text for the panel and texts,
// button face and text with solid outlines for buttons, highlight for the
// primary button, the focus and the selection, gray text for disabled
// controls, hot-light for hover), with no banner picture, no gradients,
// nothing translucent and no blended edges: square corners, no
// anti-aliasing. The layout is the same in both.
#pragma once

#include <imgui.h>

#include <cstdint>

namespace setup::theme {

inline constexpr ImU32 WindowBg = IM_COL32(18, 20, 26, 255);
inline constexpr ImU32 DeepBg = IM_COL32(11, 12, 16, 255);
inline constexpr ImU32 TextColor = IM_COL32(236, 238, 242, 255);
inline constexpr ImU32 MutedText = IM_COL32(160, 166, 176, 255);
inline constexpr ImU32 Accent = IM_COL32(232, 190, 92, 255);
inline constexpr ImU32 AccentDark = IM_COL32(138, 106, 34, 255);
inline constexpr ImU32 SubtitleGray = IM_COL32(200, 200, 200, 255);

inline constexpr ImU32 Warning = IM_COL32(240, 170, 80, 255);
inline constexpr ImU32 OnAccent = IM_COL32(26, 20, 5, 255);
inline constexpr ImU32 WarningBorder = IM_COL32(240, 170, 80, 153);
inline constexpr ImU32 WarningTint = IM_COL32(240, 170, 80, 22);
inline constexpr ImU32 Separator = IM_COL32(255, 255, 255, 22);
inline constexpr ImU32 QuietFill = IM_COL32(255, 255, 255, 14);

inline constexpr ImU32 white(int alpha) { return IM_COL32(255, 255, 255, alpha); }
inline constexpr ImU32 black(int alpha) { return IM_COL32(0, 0, 0, alpha); }

// Idle and hovered outlines of interactive widgets.
inline constexpr ImU32 OutlineIdle = white(36);
inline constexpr ImU32 OutlineHovered = white(70);

inline constexpr float ITEM_SPACING_X = 8, ITEM_SPACING_Y = 6;
inline constexpr float BUTTON_PADDING_X = 12, BUTTON_PADDING_Y = 5;
inline constexpr float INTERACT_HEIGHT = 26;
inline constexpr float CHECKBOX_SIZE = 18, CHECKBOX_MARK = 10;
inline constexpr float DISABLED_ALPHA = 0.5f;
inline constexpr float FRAME_ROUNDING = 2;  // the field's corners
inline constexpr float FOCUS_BAND = 2;  // points; whole pixels at every scale

inline constexpr ImU32 FocusRingOuter = TextColor;
inline constexpr ImU32 FocusRingInner = IM_COL32(0, 0, 0, 255);

// The colours the painters use, by what they paint.
struct Palette {
  bool high_contrast = false;  // system colours: no picture, gradients or translucency
  ImU32 window_bg, panel_outline, text, muted_text, note_text, warning_text, separator;
  ImU32 field_bg, field_text, field_invalid_text, field_outline_hovered;
  ImU32 primary_fill, primary_text, secondary_fill, secondary_text;
  ImU32 button_outline, button_outline_hovered;
  ImU32 disabled_text;  // 0: a disabled control is drawn faded instead
  ImU32 check_fill, check_fill_hovered, check_outline, check_outline_hovered, check_mark, check_mark_hovered;
  ImU32 focus, selection;  // focus: the folder field's outline while it takes the keys
  ImU32 focus_ring_outer, focus_ring_inner;
  ImU32 selected_text;  // the folder field's selected text; 0: drawn in the field's text colour
  ImU32 progress_track, progress_fill;
  ImU32 icon_success, icon_failure, icon_mark;
  ImU32 box_fill, box_outline;  // the running-application box
  ImU32 banner_name, banner_maker, banner_version;
  ImU32 close_cross, close_cross_hovered, close_hover_fill;
};

// The system colours a high-contrast palette is made of (RGB, as
// GetSysColor gives them: 0x00BBGGRR).
struct SystemColors {
  std::uint32_t window, window_text, button_face, button_text, highlight, highlight_text, gray_text, hot_light;
};

// Whether the system's setting asks for the high-contrast palette, from the
// flags SPI_GETHIGHCONTRAST gives (HIGHCONTRASTW::dwFlags): only
// HCF_HIGHCONTRASTON does. HCF_AVAILABLE merely says the mode can be switched
// on, and Windows normally sets it.
bool high_contrast_from_flags(std::uint32_t flags);

Palette dark_palette();
Palette high_contrast_palette(const SystemColors& system);
// The dark palette, or while high contrast is on the system's.
Palette palette_for(bool high_contrast, const SystemColors& system);

// The palette in use; dark until use_palette says otherwise. Window thread only.
const Palette& palette();
// A shape's corner radius in the palette in use: square in high contrast,
// whose edges are drawn solid, without blending.
float corner(float radius);

// Makes the palette the one in use and writes its colours (and, for high
// contrast, its solid edges) into the style.
void use_palette(const Palette& palette, ImGuiStyle& style);

// Writes the spacing and the colours of the palette in use into the style.
void apply_style(ImGuiStyle& style);

}  // namespace setup::theme
