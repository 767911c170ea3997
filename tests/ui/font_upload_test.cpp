// Uploading the fonts to a renderer that refuses some uploads: whatever it
// refuses, the texture is never left gone while a smaller one can be tried.
#include "ui/shell/font_upload.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace setup {
namespace {

// A renderer that refuses the first `refusals` uploads (of the atlas or of
// its glyphs), and fonts that report a new atlas only when they were made
// anew (`changed`) or are made again, with `glyphs` added to the atlas
// otherwise: the atlas fits every limit tried.
struct Fake {
  int refusals;
  bool changed;
  int glyphs = 0;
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
            },
            [this] {
              if (glyphs == 0) return true;
              glyphs = 0;
              const bool taken = refusals-- <= 0;
              log += taken ? "glyphs taken; " : "glyphs refused; ";
              return taken;
            }};
  }
};

TEST(FontUpload, ARefusedUploadIsAlwaysFollowedByARebuildAndAnotherUpload) {
  const struct {
    const char* what;
    int refusals;
    bool changed, first;
    int glyphs, limit, limit_after;
    const char* log;
  } cases[] = {
      {"the first upload taken", 0, true, true, 0, 4096, 4096, "prepare 4096; first upload taken; "},
      {"nothing new: no upload", 0, false, false, 0, 4096, 4096, "prepare 4096; "},
      {"a new atlas, taken", 0, true, false, 0, 4096, 4096, "prepare 4096; upload taken; "},
      {"the first upload refused, the atlas fitting half the limit already", 1, false, true, 0, 4096, 2048,
       "prepare 4096; first upload refused; prepare 2048 lost; upload taken; "},
      {"a later upload refused twice", 2, true, false, 0, 4096, 1024,
       "prepare 4096; upload refused; prepare 2048 lost; upload refused; prepare 1024 lost; upload taken; "},
      {"every upload refused, down to the smallest side", 100, true, true, 0, 1024, 256,
       "prepare 1024; first upload refused; prepare 512 lost; upload refused; prepare 256 lost; upload refused; "},
      {"glyphs added: only they are uploaded", 0, false, false, 3, 4096, 4096, "prepare 4096; glyphs taken; "},
      {"glyphs refused: the atlas made again and uploaded whole", 1, false, false, 3, 4096, 4096,
       "prepare 4096; glyphs refused; prepare 4096 lost; upload taken; "},
      {"a new atlas with glyphs in it: uploaded whole, no glyphs apart", 0, true, false, 3, 4096, 4096,
       "prepare 4096; upload taken; "},
  };
  for (const auto& c : cases) {
    Fake fake{c.refusals, c.changed, c.glyphs};
    const int limit = upload_fonts_within(c.limit, 256, c.first, fake.steps());
    EXPECT_EQ(fake.log, c.log) << c.what;
    EXPECT_EQ(limit, c.limit_after) << c.what;
  }
}

}  // namespace
}  // namespace setup
