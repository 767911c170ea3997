#include "ui/theme.h"

namespace setup::theme {

namespace {

ImVec4 v4(ImU32 c) { return ImGui::ColorConvertU32ToFloat4(c); }

}  // namespace

void apply_style(ImGuiStyle& style) {
  style = ImGuiStyle();
  ImGui::StyleColorsDark(&style);

  style.ItemSpacing = ImVec2(ITEM_SPACING_X, ITEM_SPACING_Y);
  style.ItemInnerSpacing = ImVec2(ITEM_SPACING_X, ITEM_SPACING_Y);
  style.FramePadding = ImVec2(BUTTON_PADDING_X, BUTTON_PADDING_Y);
  style.WindowPadding = ImVec2(8, 6);  // tooltips; the window itself places everything itself
  style.WindowBorderSize = 0;
  style.WindowRounding = 0;
  style.FrameBorderSize = 1;
  style.FrameRounding = 2;
  style.PopupBorderSize = 1;
  style.DisabledAlpha = DISABLED_ALPHA;
  style.AntiAliasedLines = true;
  style.AntiAliasedFill = true;

  ImVec4* c = style.Colors;
  c[ImGuiCol_Text] = v4(TextColor);
  c[ImGuiCol_TextDisabled] = v4(MutedText);
  c[ImGuiCol_WindowBg] = v4(WindowBg);
  c[ImGuiCol_ChildBg] = v4(WindowBg);
  c[ImGuiCol_PopupBg] = v4(WindowBg);
  c[ImGuiCol_Border] = v4(OutlineIdle);
  c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_FrameBg] = v4(white(18));
  c[ImGuiCol_FrameBgHovered] = v4(white(30));
  c[ImGuiCol_FrameBgActive] = v4(white(30));
  c[ImGuiCol_Button] = v4(white(14));
  c[ImGuiCol_ButtonHovered] = v4(white(28));
  c[ImGuiCol_ButtonActive] = v4(white(28));
  c[ImGuiCol_CheckMark] = v4(TextColor);
  c[ImGuiCol_TextSelectedBg] = v4(AccentDark);
  c[ImGuiCol_NavHighlight] = v4(Accent);
  c[ImGuiCol_Separator] = v4(Separator);
}

}  // namespace setup::theme
