#include "ui/screens/banner.h"

#include <algorithm>

#include "sys/product.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

namespace setup {

namespace {

constexpr float BANNER_WIDTH = 298;  // inside the 1-point border
constexpr float COLUMN_GAP = 24;

}  // namespace

std::string maker_line() {
  std::string line = "by ";
  line += PUBLISHER;
  return line;
}

Column content_column(ImVec2 window) {
  return Column{ImVec2(1 + BANNER_WIDTH + COLUMN_GAP, 14), ImVec2(window.x - 22, window.y - 20)};
}

void paint_background_and_banner(Ui& ui, const PictureTexture& hero, ImVec2 window) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const theme::Palette& p = theme::palette();
  // Window panel: R shrunk by 0.5, rounded 10 (square in high contrast), a 1-point outline inside.
  dl->AddRectFilled(ImVec2(0.5f, 0.5f), ImVec2(window.x - 0.5f, window.y - 0.5f), p.window_bg, theme::corner(10));
  dl->AddRect(ImVec2(1.0f, 1.0f), ImVec2(window.x - 1.0f, window.y - 1.0f), p.panel_outline, theme::corner(10), 0,
              1.0f);

  const ImVec2 b_min(1, 1), b_max(1 + BANNER_WIDTH, window.y - 1);
  const float bw = b_max.x - b_min.x, bh = b_max.y - b_min.y;
  // In high contrast the banner is the panel with its texts: no picture, no fades.
  if (!p.high_contrast && hero.id && hero.size.x > 0 && hero.size.y > 0) {
    // Scaled to cover the banner, centred horizontally, anchored at its top.
    const float s = std::max(bw / hero.size.x, bh / hero.size.y);
    const float fx = bw / (s * hero.size.x), fy = bh / (s * hero.size.y);
    const ImVec2 uv(hero.uv_max);
    dl->AddImageRounded(hero.id, b_min, b_max, ImVec2((1 - fx) / 2 * uv.x, 0),
                        ImVec2((1 + fx) / 2 * uv.x, std::min(fy, 1.0f) * uv.y), IM_COL32_WHITE, 10,
                        ImDrawFlags_RoundCornersLeft);
  }
  // Right-edge fade into the panel colour, then the shade under the texts.
  if (!p.high_contrast) {
    dl->AddRectFilledMultiColor(ImVec2(b_max.x - 70, b_min.y), b_max, p.window_bg & 0x00FFFFFF, p.window_bg,
                                p.window_bg, p.window_bg & 0x00FFFFFF);
    dl->AddRectFilledMultiColor(ImVec2(b_min.x, b_max.y - 140), ImVec2(b_max.x, b_max.y - 10), theme::black(0),
                                theme::black(0), theme::black(210), theme::black(210));
    dl->AddRectFilled(ImVec2(b_min.x, b_max.y - 10), b_max, theme::black(210), 10, ImDrawFlags_RoundCornersBottomLeft);
  }

  // Texts, each anchored at its bottom-left corner.
  const float name_width =
      label_from_bottom_left(ui, PRODUCT_NAME, {24, p.banner_name}, ImVec2(b_min.x + 18, b_max.y - 38));
  label_from_bottom_left(ui, maker_line(), {14, p.banner_maker}, ImVec2(b_min.x + 18 + name_width + 6, b_max.y - 41));
  std::string version = "v";
  version += PAYLOAD_VERSION;
  label_from_bottom_left(ui, version, {12.5f, p.banner_version}, ImVec2(b_min.x + 18, b_max.y - 16));

  ImGui::SetCursorScreenPos(b_min);
  drag_area(ui, "hero-drag", ImVec2(bw, bh));
}

}  // namespace setup
