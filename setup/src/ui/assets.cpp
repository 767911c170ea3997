#include "ui/assets.h"

extern "C" const std::uint8_t velmora_noto_sans_begin[], velmora_noto_sans_end[];
extern "C" const std::uint8_t velmora_window_icon_begin[], velmora_window_icon_end[];
extern "C" const std::uint8_t velmora_banner_begin[], velmora_banner_end[];

namespace setup::assets {

namespace {
std::span<const std::uint8_t> between(const std::uint8_t* begin, const std::uint8_t* end) {
  return {begin, static_cast<std::size_t>(end - begin)};
}
}  // namespace

std::span<const std::uint8_t> noto_sans() { return between(velmora_noto_sans_begin, velmora_noto_sans_end); }
std::span<const std::uint8_t> window_icon_png() { return between(velmora_window_icon_begin, velmora_window_icon_end); }
std::span<const std::uint8_t> banner_jpeg() { return between(velmora_banner_begin, velmora_banner_end); }

}  // namespace setup::assets
