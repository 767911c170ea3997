// The setup window's panel and its banner: the rounded panel with its
// outline, the banner picture down the left side with its fades, the
// product's name, its maker and the version over it, and the banner's drag
// area; and the content column right of it, where the screens are laid out.
#pragma once

#include <imgui.h>

#include <string>

#include "ui/kit/frame.h"
#include "ui/kit/images.h"

namespace setup {

// The content column: right of the banner, (323, 14) to (838, 500) in the
// 860 x 520 window.
Column content_column(ImVec2 window_size);

// The line beside the product's name: "by" and the maker's name.
std::string maker_line();

void paint_background_and_banner(Ui& ui, const PictureTexture& hero, ImVec2 window_size);

}  // namespace setup
