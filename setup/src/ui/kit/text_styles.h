// The sizes and colours of the window's texts, by what they are; the
// colours are the palette's (ui/kit/theme.h), so they follow high contrast.
#pragma once

#include <imgui.h>

namespace setup {

struct TextStyle {
  float size;
  ImU32 color;
};

namespace text_style {
TextStyle strip_title();
TextStyle screen_heading();
TextStyle result();
TextStyle plain();
TextStyle dim();
TextStyle note();
TextStyle caption();
TextStyle status();
TextStyle warning();
}  // namespace text_style

}  // namespace setup
