// Which palette the system's high-contrast setting asks for, from the flags
// Windows reports for it. Wine always reports the mode off, so no window test
// reaches this decision.
#include <windows.h>

#include <gtest/gtest.h>

#include "ui/kit/theme.h"

namespace setup {
namespace {

TEST(HighContrastFlags, OnlyTheModeBeingOnGivesTheSystemPalette) {
  const theme::SystemColors system{0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x00FFFF, 0x000000, 0x00FF00, 0xFFFF00};
  const struct {
    DWORD flags;
    bool high_contrast;
    const char* what;
  } cases[] = {
      {0, false, "nothing set"},
      {HCF_AVAILABLE, false, "the mode can be switched on, as Windows normally reports"},
      {HCF_AVAILABLE | HCF_HOTKEYACTIVE | HCF_CONFIRMHOTKEY | HCF_HOTKEYSOUND | HCF_INDICATOR | HCF_HOTKEYAVAILABLE,
       false, "every flag but the mode's own"},
      {HCF_HIGHCONTRASTON, true, "the mode on"},
      {HCF_HIGHCONTRASTON | HCF_AVAILABLE | HCF_HOTKEYACTIVE, true, "the mode on with others"},
  };
  for (const auto& c : cases) {
    const theme::Palette palette = theme::palette_for(theme::high_contrast_from_flags(c.flags), system);
    EXPECT_EQ(palette.high_contrast, c.high_contrast) << c.what;
    EXPECT_EQ(palette.window_bg, c.high_contrast ? IM_COL32(0, 0, 0, 255) : theme::WindowBg) << c.what;
  }
}

}  // namespace
}  // namespace setup
