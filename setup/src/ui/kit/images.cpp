/*
 * Turns a picture's encoded bytes into pixels, and those pixels into forms a renderer or the
 * window system takes. decode_image yields an image that owns its buffer; the padding and icon
 * functions start from such an image and leave it unchanged. Both count on exactly width x height
 * x 4 bytes with no gaps between rows.
 */
#include "ui/kit/images.h"

#include <algorithm>
#include <climits>

// The decoder's code is in stb_image.c.
#define STBI_NO_STDIO
#include <stb_image.h>

namespace setup {

std::optional<RgbaImage> decode_image(std::span<const std::uint8_t> bytes) {
  // stb_image takes the length as an int, which the cast below could not hold for a larger span.
  if (bytes.empty() || bytes.size() > INT_MAX) return std::nullopt;
  int width = 0, height = 0, channels = 0;
  // The final 4 forces RGBA whatever the file stores, so the copy below can count 4 bytes per
  // pixel; `channels` only receives the file's own count.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
  if (!pixels) return std::nullopt;
  RgbaImage image{width, height, std::vector<std::uint8_t>(pixels, pixels + std::size_t(width) * height * 4)};
  stbi_image_free(pixels);
  return image;
}

namespace {

int next_power_of_two(int n) {
  int p = 1;
  while (p < n) p *= 2;
  return p;
}

}  // namespace

// A 5 x 3 picture becomes 8 x 4: row 3 repeats row 2, and columns 5 to 7 of each row repeat pixel
// 4.
RgbaImage padded_to_power_of_two(const RgbaImage& picture) {
  const int width = next_power_of_two(picture.width), height = next_power_of_two(picture.height);
  if ((width == picture.width && height == picture.height) || picture.width <= 0 || picture.height <= 0) {
    return picture;
  }
  RgbaImage out{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* from = &picture.pixels[std::size_t(std::min(y, picture.height - 1)) * picture.width * 4];
    std::uint8_t* to = &out.pixels[std::size_t(y) * width * 4];
    std::copy(from, from + std::size_t(picture.width) * 4, to);
    for (int x = picture.width; x < width; ++x) std::copy(from + (picture.width - 1) * 4, from + picture.width * 4, to + x * 4);
  }
  return out;
}

HICON icon_from_image(const RgbaImage& image) {
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = image.width;
  header.bV5Height = -image.height;  // top-down
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!color) return nullptr;
  auto* out = static_cast<std::uint8_t*>(bits);
  // Rows of a 32-bit DIB need no padding, so one index runs through both buffers.
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {  // RGBA to BGRA
    out[i] = image.pixels[i + 2];
    out[i + 1] = image.pixels[i + 1];
    out[i + 2] = image.pixels[i];
    out[i + 3] = image.pixels[i + 3];
  }
  HBITMAP mask = CreateBitmap(image.width, image.height, 1, 1, nullptr);
  ICONINFO info{TRUE, 0, 0, mask, color};
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect copies both bitmaps, so they are deleted whether or not it succeeded.
  DeleteObject(mask);
  DeleteObject(color);
  return icon;
}

}  // namespace setup
