#include "ui/assets.h"

#include <gtest/gtest.h>

#include "base/utf.h"
#include "support/fixtures.h"
#include "sys/files.h"
#include "sys/handles.h"
#include "ui/images.h"

namespace setup {
namespace {

using namespace testing_support;

TEST(EmbeddedFont, InflatesToDebiansNotoSansFileOnceForTheProcess) {
  const auto font = assets::noto_sans();
  const auto original = read_whole_file("Z:\\usr\\share\\fonts\\truetype\\noto\\NotoSans-Regular.ttf");
  ASSERT_TRUE(original.ok()) << original.error();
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
