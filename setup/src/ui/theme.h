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
//   keyboard focus ring Accent.
// - Spacing: ItemSpacing 8 x 6, FramePadding 12 x 5 (a button's text
//   margin); the minimum interactive height of 26 and the 18/10 check box are
//   applied by the program's widgets.
// - A disabled widget is drawn at ImGuiStyle::DisabledAlpha (0.5).
#pragma once

#include <imgui.h>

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

// Writes the spacing and the dark visuals into the style.
void apply_style(ImGuiStyle& style);

}  // namespace setup::theme
