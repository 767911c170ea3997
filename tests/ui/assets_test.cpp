/*
 * Checks the assets built into the setup program and the picture helper that prepares them for a
 * renderer. The embedded font is compared byte for byte with the installed one, and the icon is
 * read from the setup executable's resources and decoded. The padding is tried on a hand-made
 * picture whose pixels are numbered, then on the real banner.
 */
#include "ui/kit/assets.h"

#include <gtest/gtest.h>

#include "base/utf.h"
#include "support/fixtures.h"
#include "sys/files.h"
#include "sys/handles.h"
#include "ui/kit/images.h"

namespace setup {
namespace {

using namespace testing_support;

TEST(EmbeddedFont, InflatesToDebiansNotoSansFileOnceForTheProcess) {
  const auto font = assets::noto_sans();
  // Z: is Wine's view of the Linux root, so this reads the font installed on the machine running
  // the tests.
  const auto original = read_whole_file("Z:\\usr\\share\\fonts\\truetype\\noto\\NotoSans-Regular.ttf");
  ASSERT_TRUE(original.ok()) << original.error();
  // Must stop the test on a mismatch: std::equal below takes its length from the embedded font
  // alone and would read past a shorter file.
  ASSERT_EQ(font.size(), original.value().size());
  EXPECT_TRUE(std::equal(font.begin(), font.end(), original.value().begin()));
  EXPECT_EQ(assets::noto_sans().data(), font.data()) << "a second call inflates again";
}

TEST(WindowIcon, IsThe256PixelPngOfTheSetupExecutablesIconGroup) {
  EXPECT_TRUE(assets::window_icon_png().empty()) << "this test program has no icon group";
  UniqueModule module(LoadLibraryExW(utf16_from_utf8(setup_exe()).c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  ASSERT_TRUE(module);
  const auto png = assets::largest_icon_png(module.get());
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::string(png.begin(), png.begin() + 8), "\x89PNG\r\n\x1a\n");
  const auto image = decode_image(png);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 256);
  EXPECT_EQ(image->height, 256);
}

}  // namespace
}  // namespace setup

namespace setup {
namespace {

// For a renderer that takes only power-of-two textures: the picture in the
// top-left corner, its last column and row repeated into the padding, so
// that filtering at its edges blends in nothing else.
TEST(PaddedPicture, NextPowersOfTwoWithTheEdgesRepeated) {
  RgbaImage picture{3, 2, {}};
  // Red holds the pixel's index, y * 3 + x, so each expected value below names the source pixel: 5
  // is (2, 1).
  for (int i = 0; i < 6; ++i) picture.pixels.insert(picture.pixels.end(), {std::uint8_t(i), 0, 0, 255});
  const RgbaImage padded = padded_to_power_of_two(picture);
  ASSERT_EQ(padded.width, 4);
  ASSERT_EQ(padded.height, 2);
  // The 4 in the row offset is the padded width, which the assertions above have to establish
  // first.
  const auto red = [&](int x, int y) { return padded.pixels[(std::size_t(y) * 4 + x) * 4]; };
  EXPECT_EQ(red(0, 0), 0);
  EXPECT_EQ(red(2, 0), 2);
  EXPECT_EQ(red(3, 0), 2) << "the last column repeated";
  EXPECT_EQ(red(3, 1), 5);

  const RgbaImage banner = decode_image(assets::banner_jpeg()).value();
  const RgbaImage big = padded_to_power_of_two(banner);
  EXPECT_EQ(big.width, 512);
  EXPECT_EQ(big.height, 1024);
  const std::size_t last_row = std::size_t(banner.height - 1) * banner.width * 4;
  // Compares one pixel, the leftmost: four bytes of the banner's last row against row 1023, the
  // bottom of the padded picture.
  EXPECT_TRUE(std::equal(banner.pixels.begin() + last_row, banner.pixels.begin() + last_row + 4,
                         big.pixels.begin() + std::size_t(1023) * 512 * 4))
      << "the last row repeated down to the bottom";

  const RgbaImage square{4, 4, std::vector<std::uint8_t>(64, 7)};
  EXPECT_EQ(padded_to_power_of_two(square).pixels, square.pixels) << "already powers of two";
}

}  // namespace
}  // namespace setup
