// Uploading the fonts to a renderer that refuses some uploads: whatever it
// refuses, the texture is never left gone while a smaller one can be tried.
#include "ui/shell/font_upload.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace setup {
namespace {

// A renderer that refuses the first `refusals` uploads, and fonts that,
// like refresh_fonts, report a new atlas only when they changed (`changed`)
// or are made again: the atlas fits every limit tried.
struct Fake {
  int refusals;
  bool changed;
  std::string log;

  FontUploadSteps steps() {
    return {[this](int limit, bool texture_lost) {
              log += "prepare " + std::to_string(limit) + (texture_lost ? " lost; " : "; ");
              return changed || texture_lost;
            },
            [this](bool first) {
              const bool taken = refusals-- <= 0;
              log += std::string(first ? "first " : "") + (taken ? "upload taken; " : "upload refused; ");
              return taken;
            }};
  }
};

TEST(FontUpload, ARefusedUploadIsAlwaysFollowedByARebuildAndAnotherUpload) {
  const struct {
    const char* what;
    int refusals;
    bool changed, first;
    int limit, limit_after;
    const char* log;
  } cases[] = {
      {"the first upload taken", 0, true, true, 4096, 4096, "prepare 4096; first upload taken; "},
      {"nothing new: no upload", 0, false, false, 4096, 4096, "prepare 4096; "},
      {"new glyphs, taken", 0, true, false, 4096, 4096, "prepare 4096; upload taken; "},
      {"the first upload refused, the atlas fitting half the limit already", 1, false, true, 4096, 2048,
       "prepare 4096; first upload refused; prepare 2048 lost; upload taken; "},
      {"a later upload refused twice", 2, true, false, 4096, 1024,
       "prepare 4096; upload refused; prepare 2048 lost; upload refused; prepare 1024 lost; upload taken; "},
      {"every upload refused, down to the smallest side", 100, true, true, 1024, 256,
       "prepare 1024; first upload refused; prepare 512 lost; upload refused; prepare 256 lost; upload refused; "},
  };
  for (const auto& c : cases) {
    Fake fake{c.refusals, c.changed};
    const int limit = upload_fonts_within(c.limit, 256, c.first, fake.steps());
    EXPECT_EQ(fake.log, c.log) << c.what;
    EXPECT_EQ(limit, c.limit_after) << c.what;
  }
}

}  // namespace
}  // namespace setup
