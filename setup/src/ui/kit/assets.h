// Data embedded in the executable for the window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

namespace setup::assets {

// Noto Sans Regular 2.004 (SIL Open Font License 1.1), a TrueType font. It is
// stored compressed: the first call inflates it (a few milliseconds) and
// keeps the bytes until the process ends, so every later call, and every
// font atlas built from it, sees the same buffer. Empty if it does not
// inflate (out of memory).
std::span<const std::uint8_t> noto_sans();
// The 256 x 256 PNG window icon (setup/res/window-icon.png). It is the
// 256 px image of the executable's own icon group, so the bytes are taken
// from that resource rather than stored a second time: 33 KB. Empty in an
// executable without the group (the test programs).
std::span<const std::uint8_t> window_icon_png();
// The 256 px image of icon group 1 of a module (null: the executable), as it
// is stored; empty when there is no such group or image.
std::span<const std::uint8_t> largest_icon_png(HMODULE module);
// The 400 x 749 baseline JPEG banner picture, where it lies.
std::span<const std::uint8_t> banner_jpeg();

}  // namespace setup::assets
