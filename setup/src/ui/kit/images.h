// The embedded pictures, decoded to 8-bit RGBA; and the one-channel pieces
// of a texture that change after it was uploaded.
#pragma once

#include <windows.h>

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace setup {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // rows top-down, 4 bytes per pixel, straight alpha
};

// Coverage for a rectangle of a one-channel texture (the fonts' atlas):
// `width` x `height` bytes, rows top-down, for the texels from (x, y) on.
struct AlphaPatch {
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<std::uint8_t> alpha;
};

// A picture as the renderer holds it (no id: none was uploaded, and
// what lies under it shows through).
struct PictureTexture {
  ImTextureID id = nullptr;
  ImVec2 size{0, 0};      // the picture's, in pixels
  ImVec2 uv_max{1, 1};    // the part of the texture the picture covers (less where it was padded)
};

// PNG or baseline JPEG; nothing when any stage of decoding fails.
std::optional<RgbaImage> decode_image(std::span<const std::uint8_t> bytes);
// The picture in the top-left corner of an image whose sides are the next
// powers of two (for renderers that take no other textures), its last column
// and row repeated into the padding so that filtering at its edges blends
// nothing else in. The picture itself when its sides are powers of two.
RgbaImage padded_to_power_of_two(const RgbaImage& picture);
// A window icon from the picture (a 32-bit DIB with alpha); null on failure.
HICON icon_from_image(const RgbaImage& image);

}  // namespace setup
