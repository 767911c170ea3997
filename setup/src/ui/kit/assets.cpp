#include "ui/kit/assets.h"

#include <windows.h>

#include "base/inflate.h"

extern "C" const std::uint8_t velmora_noto_sans_begin[], velmora_noto_sans_end[];
extern "C" const std::uint8_t velmora_banner_begin[], velmora_banner_end[];

namespace setup::assets {

namespace {
std::span<const std::uint8_t> between(const std::uint8_t* begin, const std::uint8_t* end) {
  return {begin, static_cast<std::size_t>(end - begin)};
}
}  // namespace

std::span<const std::uint8_t> noto_sans() {
  static const Bytes font = [] {
    auto inflated = inflate_raw(between(velmora_noto_sans_begin, velmora_noto_sans_end));
    return inflated.ok() ? std::move(inflated.value()) : Bytes();
  }();
  return font;
}
std::span<const std::uint8_t> largest_icon_png(HMODULE module) {
  const auto resource_bytes = [module](LPCWSTR name, LPCWSTR type) -> std::span<const std::uint8_t> {
    HRSRC found = FindResourceW(module, name, type);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return {};
    return {static_cast<const std::uint8_t*>(data), SizeofResource(module, found)};
  };
  const auto group = resource_bytes(MAKEINTRESOURCEW(1), RT_GROUP_ICON);
  if (group.empty()) return {};
  // The image Windows would pick for 256 px; icotool stored it as the PNG file.
  const int id = LookupIconIdFromDirectoryEx(const_cast<PBYTE>(group.data()), TRUE, 256, 256, LR_DEFAULTCOLOR);
  if (id == 0) return {};
  return resource_bytes(MAKEINTRESOURCEW(id), RT_ICON);
}

std::span<const std::uint8_t> window_icon_png() { return largest_icon_png(nullptr); }
std::span<const std::uint8_t> banner_jpeg() { return between(velmora_banner_begin, velmora_banner_end); }

}  // namespace setup::assets
