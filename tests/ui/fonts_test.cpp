#include "ui/fonts.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include "base/path.h"
#include "base/utf.h"
#include "support/fixtures.h"
#include "sys/folders.h"

namespace setup {
namespace {

using namespace testing_support;

// The faces of a merged font, in the order a glyph is looked for.
std::vector<std::string> chain(const ImFont* font) {
  std::vector<std::string> names;
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  for (const ImFontConfig& config : atlas.ConfigData) {
    if (config.DstFont == font) names.push_back(config.Name);
  }
  return names;
}

std::vector<std::string> paths(const std::vector<FontCandidate>& candidates) {
  std::vector<std::string> out;
  for (const auto& c : candidates) out.push_back(c.path + " #" + std::to_string(c.face_index));
  return out;
}

TEST(CjkCandidates, PerLanguageWindowsFilesThenTheCollections) {
  EXPECT_TRUE(cjk_candidates(Lang::En, "C:\\Windows").empty());
  EXPECT_TRUE(cjk_candidates(Lang::Ru, std::nullopt).empty());
  EXPECT_EQ(paths(cjk_candidates(Lang::Ko, std::nullopt)),
            (std::vector<std::string>{"C:\\Windows\\Fonts\\malgun.ttf #0", "C:\\Windows\\Fonts\\gulim.ttc #0",
                                      "/usr/share/fonts/opentype/noto\\NotoSansCJK-Regular.ttc #1",
                                      "/usr/share/fonts/noto-cjk\\NotoSansCJK-Regular.ttc #1"}));
  EXPECT_EQ(paths(cjk_candidates(Lang::ZhHans, "D:\\Win")).front(), "D:\\Win\\Fonts\\msyh.ttc #0");
  EXPECT_EQ(paths(cjk_candidates(Lang::ZhHans, "D:\\Win")).back(), "/usr/share/fonts/noto-cjk\\NotoSansCJK-Regular.ttc #2");
  EXPECT_EQ(paths(cjk_candidates(Lang::ZhHant, "D:\\Win"))[2], "D:\\Win\\Fonts\\msyh.ttc #0");
  EXPECT_EQ(cjk_candidates(Lang::ZhHant, "D:\\Win").back().face_index, 3);
  EXPECT_EQ(paths(cjk_candidates(Lang::Ja, "")).front(), "Fonts\\YuGothM.ttc #0") << "an empty WINDIR is used as it is";
  EXPECT_EQ(cjk_candidates(Lang::Ja, "").back().face_index, 0);
}

class FontSetTest : public testing::Test {
 protected:
  void SetUp() override {
    windir = join_path(temp_folder(), "fake-windows");
    make_folder(join_path(windir, "Fonts"));
    wchar_t old[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"WINDIR", old, MAX_PATH)) saved = old;
    SetEnvironmentVariableW(L"WINDIR", utf16_from_utf8(windir).c_str());
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"WINDIR", saved ? saved->c_str() : nullptr);
    for (const char* f : {"meiryo.ttc", "msyh.ttc"}) DeleteFileW(utf16_from_utf8(join_path(windir, std::string("Fonts\\") + f)).c_str());
  }
  std::string windir;
  std::optional<std::wstring> saved;
};

TEST_F(FontSetTest, JapaneseTakesTheFirstReadableWindowsFont) {
  write_bytes(join_path(windir, "Fonts\\meiryo.ttc"), "not checked as a font");
  const FontSet fonts = load_font_set(Lang::Ja);
  EXPECT_EQ(fonts.cjk_path, join_path(windir, "Fonts\\meiryo.ttc"));
  EXPECT_EQ(fonts.cjk_face, 0);
  EXPECT_EQ(fonts.cjk_bytes.size(), 21u);
}

TEST_F(FontSetTest, TraditionalChineseWithOnlyMsyh) {
  write_bytes(join_path(windir, "Fonts\\msyh.ttc"), "x");
  EXPECT_EQ(load_font_set(Lang::ZhHant).cjk_path, join_path(windir, "Fonts\\msyh.ttc"));
}

TEST_F(FontSetTest, OtherLanguagesLoadNoCjkFace) {
  write_bytes(join_path(windir, "Fonts\\msyh.ttc"), "x");
  for (const Lang lang : {Lang::En, Lang::Ru, Lang::Uk, Lang::Pt}) EXPECT_TRUE(load_font_set(lang).cjk_bytes.empty());
}

// Run from a Z: folder, Wine finds the Linux collection path, which Debian's
// fonts-noto-cjk provides on the build machine.
TEST_F(FontSetTest, CollectionFallbackBakesWhatTheTextsNeedAndGrows) {
  const FontSet probe = load_font_set(Lang::ZhHans);
  if (probe.cjk_bytes.empty()) GTEST_SKIP() << "no Noto CJK collection reachable from here";
  FontSet fonts = load_font_set(Lang::ZhHans);
  EXPECT_EQ(fonts.cjk_face, 2);
  ImGui::CreateContext();
  build_fonts(fonts, *ImGui::GetIO().Fonts, 1.0f);
  ImFont* body = font_of(fonts, 14.5f);
  ASSERT_TRUE(body);
  EXPECT_TRUE(body->FindGlyphNoFallback(0x5B89)) << "安 of the Chinese texts";
  EXPECT_TRUE(body->FindGlyphNoFallback(0x0416)) << "Cyrillic from Noto Sans";
  EXPECT_FALSE(body->FindGlyphNoFallback(0x9CB8)) << "鲸 is not in any text yet";
  EXPECT_FALSE(fonts.needs_rebuild);
  note_text(fonts, "D:\\\u9CB8\u620F");
  EXPECT_TRUE(fonts.needs_rebuild);
  build_fonts(fonts, *ImGui::GetIO().Fonts, 2.0f);
  body = font_of(fonts, 14.5f);
  EXPECT_TRUE(body->FindGlyphNoFallback(0x9CB8));
  EXPECT_FLOAT_EQ(body->FontSize * body->Scale, 14.5f) << "baked at twice the size, drawn at the logical size";
  EXPECT_EQ(chain(body), (std::vector<std::string>{"noto-sans", "default", "cjk"}));
  EXPECT_EQ(chain(fonts.monospace), (std::vector<std::string>{"default", "cjk"})) << "never Noto Sans";
  ImGui::DestroyContext();
}

TEST(FontSet, LatinSetHasEverySizeAndNoCjk) {
  FontSet fonts = load_font_set(Lang::De);
  ImGui::CreateContext();
  build_fonts(fonts, *ImGui::GetIO().Fonts, 1.0f);
  for (const float size : FONT_SIZES) {
    ImFont* f = font_of(fonts, size);
    ASSERT_TRUE(f);
    EXPECT_FLOAT_EQ(f->FontSize, size);
    EXPECT_TRUE(f->FindGlyphNoFallback(0x00FC)) << "ü";
    EXPECT_TRUE(f->FindGlyphNoFallback(0x2026)) << "…";
    EXPECT_EQ(chain(f), (std::vector<std::string>{"noto-sans", "default"}));
  }
  ASSERT_TRUE(fonts.monospace);
  EXPECT_EQ(chain(fonts.monospace), std::vector<std::string>{"default"});
  ImGui::DestroyContext();
}

}  // namespace
}  // namespace setup
