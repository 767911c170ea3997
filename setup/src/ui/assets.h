// Data embedded in the executable for the window, used in place.
#pragma once

#include <cstdint>
#include <span>

namespace setup::assets {

// Noto Sans Regular 2.004 (SIL Open Font License 1.1), a TrueType font.
std::span<const std::uint8_t> noto_sans();
// The 256 x 256 PNG window icon.
std::span<const std::uint8_t> window_icon_png();
// The 400 x 749 baseline JPEG banner picture.
std::span<const std::uint8_t> banner_jpeg();

}  // namespace setup::assets
