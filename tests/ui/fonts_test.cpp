#include "ui/kit/fonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <imgui.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "base/path.h"
#include "base/utf.h"
#include "support/fixtures.h"
#include "sys/folders.h"
#include "ui/kit/assets.h"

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

std::string noto_sans_bytes() {
  const auto noto = assets::noto_sans();
  return std::string(noto.begin(), noto.end());
}

// A face opened by FreeType itself.
class FreeTypeFace {
 public:
  explicit FreeTypeFace(const FontFace& face) {
    FT_Init_FreeType(&library_);
    FT_New_Memory_Face(library_, face.bytes.data(), static_cast<FT_Long>(face.bytes.size()), face.index, &face_);
    FT_Select_Charmap(face_, FT_ENCODING_UNICODE);
  }
  ~FreeTypeFace() {
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;
  FT_Face get() const { return face_; }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

// The advance of a character in a face, in ems, from its unscaled metrics.
float advance_in_ems(const FontFace& face, char32_t c) {
  const FreeTypeFace f(face);
  FT_Load_Char(f.get(), c, FT_LOAD_NO_SCALE);
  return static_cast<float>(f.get()->glyph->advance.x) / static_cast<float>(f.get()->units_per_EM);
}

// The advance of a character in a face sized the way the toolkit's builder
// sizes it (ascent minus descent the whole pixels of `pixel_height`) and
// hinted lightly, in whole pixels; divided by `scale`, the points a text
// baked at that scale lays it out with.
float advance_at(const FontFace& face, char32_t c, float pixel_height, float scale = 1.0f) {
  const FreeTypeFace f(face);
  FT_Size_RequestRec request{};
  request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
  request.height = static_cast<FT_Long>(static_cast<std::uint32_t>(pixel_height * scale) * 64);
  FT_Request_Size(f.get(), &request);
  FT_Load_Char(f.get(), c, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT);
  return static_cast<float>((f.get()->glyph->advance.x + 63) / 64) / scale;
}

// The advance ImGui lays a character out with, in points.
float drawn_advance(const ImFont* font, char32_t c) {
  const ImFontGlyph* glyph = font->FindGlyphNoFallback(static_cast<ImWchar>(c));
  return glyph ? glyph->AdvanceX * font->Scale : -1.0f;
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
    for (const char* f : {"YuGothM.ttc", "meiryo.ttc", "msgothic.ttc", "msyh.ttc"}) DeleteFileW(utf16_from_utf8(join_path(windir, std::string("Fonts\\") + f)).c_str());
  }
  std::string windir;
  std::optional<std::wstring> saved;
};

TEST_F(FontSetTest, JapaneseTakesTheFirstWindowsFileThatIsAFont) {
  write_bytes(join_path(windir, "Fonts\\YuGothM.ttc"), "readable, but not a font");
  write_bytes(join_path(windir, "Fonts\\meiryo.ttc"), noto_sans_bytes());
  const FontSet fonts = load_font_set(Lang::Ja);
  EXPECT_EQ(fonts.cjk_path, join_path(windir, "Fonts\\meiryo.ttc"));
  ASSERT_TRUE(fonts.cjk);
  EXPECT_EQ(fonts.cjk->index, 0);
  EXPECT_EQ(fonts.cjk->bytes.size(), assets::noto_sans().size());
  EXPECT_NE(fonts.cjk->bytes.data(), assets::noto_sans().data()) << "the file's own bytes";
}

TEST_F(FontSetTest, TraditionalChineseWithOnlyMsyh) {
  write_bytes(join_path(windir, "Fonts\\msyh.ttc"), noto_sans_bytes());
  EXPECT_EQ(load_font_set(Lang::ZhHant).cjk_path, join_path(windir, "Fonts\\msyh.ttc"));
}

TEST_F(FontSetTest, EmptyAndDamagedCandidatesArePassedOver) {
  std::string truncated = noto_sans_bytes();
  truncated.resize(truncated.size() / 2);
  write_bytes(join_path(windir, "Fonts\\YuGothM.ttc"), "");
  write_bytes(join_path(windir, "Fonts\\meiryo.ttc"), truncated);
  write_bytes(join_path(windir, "Fonts\\msgothic.ttc"), noto_sans_bytes());
  EXPECT_EQ(load_font_set(Lang::Ja).cjk_path, join_path(windir, "Fonts\\msgothic.ttc"));
}

TEST_F(FontSetTest, OtherLanguagesLoadNoCjkFace) {
  write_bytes(join_path(windir, "Fonts\\msyh.ttc"), noto_sans_bytes());
  for (const Lang lang : {Lang::En, Lang::Ru, Lang::Uk, Lang::Pt}) EXPECT_FALSE(load_font_set(lang).cjk);
}

void put_u32(std::string& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

// A collection header around the embedded face: "ttcf", version 1, the
// number of faces, the first face's offset; then the face, its table offsets
// moved by the header's 16 bytes (in a collection they count from the
// file's start).
std::string collection(std::uint32_t faces, std::uint32_t first_offset) {
  std::string face = noto_sans_bytes();
  const auto* b = reinterpret_cast<const unsigned char*>(face.data());
  const std::size_t tables = b[4] << 8 | b[5];
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t at = 12 + 16 * i + 8;
    put_u32(face, at, (std::uint32_t{b[at]} << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]) + 16);
  }
  std::string out = "ttcf" + std::string(12, '\0');
  put_u32(out, 4, 0x00010000u);
  put_u32(out, 8, faces);
  put_u32(out, 12, first_offset);
  return out + face;
}

// The embedded face with the length of one table in its directory changed.
std::string with_table_length(const char* tag, std::uint32_t length) {
  std::string face = noto_sans_bytes();
  const auto* b = reinterpret_cast<const unsigned char*>(face.data());
  for (std::size_t i = 0, tables = b[4] << 8 | b[5]; i < tables; ++i) {
    if (face.compare(12 + 16 * i, 4, tag) == 0) put_u32(face, 12 + 16 * i + 12, length);
  }
  return face;
}

// The embedded face with a 16-bit field of one table set.
std::string with_field(const char* tag, std::size_t field, std::uint16_t value) {
  std::string face = noto_sans_bytes();
  const auto* b = reinterpret_cast<const unsigned char*>(face.data());
  for (std::size_t i = 0, tables = b[4] << 8 | b[5]; i < tables; ++i) {
    if (face.compare(12 + 16 * i, 4, tag) != 0) continue;
    const std::size_t at = 12 + 16 * i + 8;
    const std::size_t table = std::uint32_t{b[at]} << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
    face[table + field] = static_cast<char>(value >> 8);
    face[table + field + 1] = static_cast<char>(value & 0xFF);
  }
  return face;
}

TEST(FontFace, OnlyWholeFacesFreeTypeOpensWithSaneProportions) {
  const std::string noto = noto_sans_bytes();
  std::string bad_table = noto;
  bad_table[12 + 8] = '\x7F';  // the first table starts far past the end
  const struct {
    const char* what;
    std::string bytes;
    int index;
    bool face;
  } cases[] = {
      {"Noto Sans", noto, 0, true},
      {"a second face of a single font", noto, 1, false},
      {"nothing", "", 0, false},
      {"one byte", "x", 0, false},
      {"text", "not a font, just some text here", 0, false},
      {"the header of a font only", noto.substr(0, 40), 0, false},
      {"half the file", noto.substr(0, noto.size() / 2), 0, false},
      {"a table outside the file", bad_table, 0, false},
      {"a head table too short for its fields", with_table_length("head", 20), 0, false},
      {"a cmap too short for its encoding records", with_table_length("cmap", 6), 0, false},
      {"an em of one unit", with_field("head", 18, 1), 0, false},
      {"an ascent one unit above the descent", with_field("hhea", 4, 0x10000 - 292), 0, false},
      {"a box far larger than the em", with_field("head", 42, 0x7FFF), 0, false},
      {"a box below the baseline far larger than the em", with_field("head", 38, 0x8000), 0, false},
      {"a collection of one, face 0", collection(1, 16), 0, true},
      {"a collection of one, face 1", collection(1, 16), 1, false},
      {"a collection pointing past its end", collection(1, 0x7FFFFFF0u), 0, false},
      {"a collection claiming faces it has no room for", collection(0x1000000u, 16), 5000, false},
  };
  for (const auto& c : cases) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    EXPECT_EQ(font_face({data, c.bytes.size()}, c.index).has_value(), c.face) << c.what;
  }
}

// Run from a Z: folder, Wine finds the Linux collection path, which Debian's
// fonts-noto-cjk provides on the build machine.
TEST_F(FontSetTest, CollectionFallbackBakesWhatTheTextsNeedAndGrows) {
  FontSet fonts = load_font_set(Lang::ZhHans);
  // scripts/install-deps.sh installs fonts-noto-cjk: without it the window
  // draws no Chinese, Japanese or Korean text, which is a fault, not a skip.
  ASSERT_TRUE(fonts.cjk) << "no Noto CJK collection reachable from here";
  EXPECT_EQ(fonts.cjk->index, 2);
  ImGui::CreateContext();
  build_fonts(fonts, *ImGui::GetIO().Fonts, 1.0f);
  ImFont* body = font_of(fonts, 14.5f);
  ASSERT_TRUE(body);
  EXPECT_TRUE(body->FindGlyphNoFallback(0x5B89)) << "安 of the Chinese texts";
  EXPECT_FALSE(body->FindGlyphNoFallback(0x0416)) << "Ж is not in any text yet";
  EXPECT_FALSE(body->FindGlyphNoFallback(0x9CB8)) << "鲸 is not in any text yet";
  EXPECT_FALSE(fonts.needs_rebuild);
  note_text(fonts, "D:\\\u9CB8\u620F\U00020BB7\u0416");
  EXPECT_TRUE(fonts.needs_rebuild);
  build_fonts(fonts, *ImGui::GetIO().Fonts, 2.0f);
  body = font_of(fonts, 14.5f);
  EXPECT_TRUE(body->FindGlyphNoFallback(0x9CB8));
  EXPECT_TRUE(body->FindGlyphNoFallback(0x20BB7)) << "𠮷, beyond U+FFFF";
  // Each face at the pixel height, baked at twice the size and drawn at the logical one.
  // The CJK face at the whole pixels of the smallest em, at the least.
  const float cjk_points = std::max(14.5f, std::ceil(CJK_MIN_EM * 2.0f * fonts.cjk->height_per_em) / 2.0f);
  EXPECT_NEAR(drawn_advance(body, 0x5B89), advance_at(*fonts.cjk, 0x5B89, cjk_points, 2.0f), 0.01f);
  EXPECT_LT(drawn_advance(body, 0x5B89), 14.5f) << "an ideograph is narrower than its line is high";
  EXPECT_NEAR(drawn_advance(body, 'H'), advance_at(fonts.noto_sans, 'H', 14.5f, 2.0f), 0.01f);
  EXPECT_NEAR(drawn_advance(body, 0x0416), advance_at(fonts.noto_sans, 0x0416, 14.5f, 2.0f), 0.01f)
      << "Ж from Noto Sans, which comes before the CJK face";
  EXPECT_GT(std::fabs(advance_in_ems(fonts.noto_sans, 0x0416) - advance_in_ems(*fonts.cjk, 0x0416)), 0.01f)
      << "the faces must differ for the check above to tell them apart";
  // The CJK glyphs sit on Noto Sans' baseline: an ideograph's bottom lies
  // just below it, as in the face itself.
  const ImFontGlyph* an = body->FindGlyphNoFallback(0x5B89);
  ASSERT_TRUE(an);
  EXPECT_GT(an->Y1, body->Ascent);
  EXPECT_LT(an->Y1, body->Ascent + 0.2f * body->FontSize);
  EXPECT_EQ(chain(body), (std::vector<std::string>{"noto-sans", "default", "cjk"}));
  EXPECT_EQ(chain(fonts.monospace), (std::vector<std::string>{"default", "cjk"})) << "never Noto Sans";
  EXPECT_NEAR(drawn_advance(fonts.monospace, 0x5B89),
              advance_at(*fonts.cjk, 0x5B89, std::max(MONOSPACE_SIZE, cjk_points), 2.0f),
              0.01f);
  ImGui::DestroyContext();
}

// A character noted by the text that draws it is baked into that size only:
// typing a folder name rebakes what the folder is drawn in, not every size.
TEST_F(FontSetTest, LaterCharactersOnlyInTheSizesThatDrawThem) {
  const FontSet probe = load_font_set(Lang::Ja);
  ASSERT_TRUE(probe.cjk) << "no Noto CJK collection reachable from here";
  FontSet fonts = load_font_set(Lang::Ja);
  ImGui::CreateContext();
  build_fonts(fonts, *ImGui::GetIO().Fonts, 1.0f);
  note_text(fonts, "C:\\鯨", 14.0f);
  note_text(fonts, "鯨", 13.6f);  // drawn at the nearest size, 13.5
  EXPECT_TRUE(fonts.needs_rebuild);
  build_fonts(fonts, *ImGui::GetIO().Fonts, 1.0f);
  note_text(fonts, "鯨", 14.0f);
  note_text(fonts, "セット", 26.0f);  // セット, of the Japanese texts: baked in every size
  EXPECT_FALSE(fonts.needs_rebuild) << "nothing new";
  for (const float size : FONT_SIZES) {
    const bool drawn = size == 14.0f || size == 13.5f;
    EXPECT_EQ(font_of(fonts, size)->FindGlyphNoFallback(0x9BE8) != nullptr, drawn) << size;
    EXPECT_TRUE(font_of(fonts, size)->FindGlyphNoFallback(0x30BB)) << size;
  }
  ImGui::DestroyContext();
}

// In Chinese, Japanese and Korean no ideograph, kana or Hangul syllable is
// drawn with an em below the smallest one, at any text size or scale, and
// the larger sizes keep their own; the lines and the Latin letters of those
// screens keep the sizes they have in English.
TEST_F(FontSetTest, CjkGlyphsAtLeastTheSmallestEmLatinAsInEnglish) {
  const FontSet probe = load_font_set(Lang::Ja);
  ASSERT_TRUE(probe.cjk) << "no Noto CJK collection reachable from here";
  const struct {
    Lang lang;
    char32_t wide;  // an ideograph (a Korean text may show one in a folder name): its advance is the em
  } cases[] = {{Lang::ZhHans, U'\u5B89'}, {Lang::ZhHant, U'\u5B89'}, {Lang::Ja, U'\u5B89'}, {Lang::Ko, U'\u5B89'}};
  for (const float scale : {1.0f, 1.5f}) {
    FontSet english = load_font_set(Lang::En);
    ImFontAtlas english_atlas;
    build_fonts(english, english_atlas, scale);
    for (const auto& c : cases) {
      FontSet fonts = load_font_set(c.lang);
      std::string wide;
      append_utf8(wide, c.wide);
      note_text(fonts, wide);
      ImFontAtlas atlas;
      build_fonts(fonts, atlas, scale);
      ASSERT_TRUE(fonts.cjk);
      for (const float size : FONT_SIZES) {
        const std::string what = std::to_string(static_cast<int>(c.lang)) + " at " + std::to_string(size) + " x " +
                                 std::to_string(scale);
        const ImFont* font = font_of(fonts, size);
        const float em = drawn_advance(font, c.wide);
        EXPECT_GE(em, CJK_MIN_EM) << what;
        if (size / fonts.cjk->height_per_em > CJK_MIN_EM + 1) {
          EXPECT_NEAR(em, advance_at(*fonts.cjk, c.wide, size, scale), 0.01f) << what << ": a large size shrunk";
        }
        EXPECT_FLOAT_EQ(font->FontSize * font->Scale, size) << what << ": the line's height";
        for (const char32_t latin : {U'H', U'e', U'1'}) {
          EXPECT_EQ(drawn_advance(font, latin), drawn_advance(font_of(english, size), latin)) << what;
        }
      }
      EXPECT_GE(drawn_advance(fonts.monospace, c.wide), CJK_MIN_EM);
    }
  }
}

// The toolkit's builder renders each glyph into a fixed scratch buffer and
// a texture of fixed width without checking either: FreeType's rasteriser,
// as built here, refuses a glyph larger than both can hold, and the builder
// leaves it out. (A damaged font's outline or hinting can make any glyph
// that large; a large size makes an ordinary one so.)
TEST(FontSet, GlyphsTooLargeForTheAtlasAreLeftOut) {
  const FontFace noto = font_face(assets::noto_sans(), 0).value();
  for (const auto& [pixels, drawn] : {std::pair{60.0f, true}, std::pair{400.0f, false}}) {
    const FreeTypeFace f(noto);
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    request.height = static_cast<FT_Long>(pixels * 64);
    FT_Request_Size(f.get(), &request);
    ASSERT_EQ(FT_Load_Char(f.get(), U'W', FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT), 0);
    EXPECT_EQ(FT_Render_Glyph(f.get()->glyph, FT_RENDER_MODE_NORMAL) == 0, drawn) << pixels;

    ImFontAtlas atlas;
    atlas.FontBuilderFlags = FONT_BUILDER_FLAGS;
    ImFontConfig config;
    config.FontData = const_cast<std::uint8_t*>(noto.bytes.data());
    config.FontDataSize = static_cast<int>(noto.bytes.size());
    config.FontDataOwnedByAtlas = false;
    config.SizePixels = pixels;
    static const ImWchar ranges[] = {'V', 'W', 0};
    config.GlyphRanges = ranges;
    ImFont* font = atlas.AddFont(&config);
    ASSERT_TRUE(atlas.Build());
    EXPECT_EQ(font->FindGlyphNoFallback('W') != nullptr, drawn) << pixels;
  }
}

// The alpha of a glyph's rectangle in the atlas, row by row.
std::vector<int> glyph_pixels(const ImFontAtlas& atlas, const ImFontGlyph& g) {
  const int x0 = static_cast<int>(std::lround(g.U0 * atlas.TexWidth)), x1 = static_cast<int>(std::lround(g.U1 * atlas.TexWidth));
  const int y0 = static_cast<int>(std::lround(g.V0 * atlas.TexHeight)), y1 = static_cast<int>(std::lround(g.V1 * atlas.TexHeight));
  std::vector<int> out;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) out.push_back(atlas.TexPixelsAlpha8[y * atlas.TexWidth + x]);
  }
  return out;
}

// A character typed later goes into the free rows of the atlas without a
// rebuild (the glyphs already baked keep their place), and looks and lays
// out as the full build would make it.
TEST_F(FontSetTest, LaterCharacterAddedWithoutARebuildAsTheBuildWouldMakeIt) {
  const FontSet probe = load_font_set(Lang::Ja);
  ASSERT_TRUE(probe.cjk) << "no Noto CJK collection reachable from here";
  for (const float scale : {1.0f, 1.5f}) {
    for (const char32_t c : {U'\u9BE8', U'\u0416', U'\u00E9'}) {  // 鯨 from the CJK face, Ж and é from Noto Sans
      FontSet fonts = load_font_set(Lang::Ja);
      ImGui::CreateContext();
      ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
      EXPECT_TRUE(refresh_fonts(fonts, atlas, scale));
      unsigned char* rgba = nullptr;
      int w = 0, h = 0;
      atlas.GetTexDataAsRGBA32(&rgba, &w, &h);
      const ImFontGlyph before = *font_of(fonts, 26.0f)->FindGlyphNoFallback(0x30BB);  // セ
      std::string text;
      append_utf8(text, c);
      note_text(fonts, text, FIELD_TEXT_SIZE);
      ASSERT_TRUE(fonts.needs_rebuild);
      EXPECT_TRUE(refresh_fonts(fonts, atlas, scale));
      EXPECT_FALSE(fonts.needs_rebuild);
      const ImFontGlyph* after = font_of(fonts, 26.0f)->FindGlyphNoFallback(0x30BB);
      EXPECT_EQ(after->U0, before.U0) << "the atlas was rebuilt";
      EXPECT_EQ(after->V0, before.V0) << "the atlas was rebuilt";
      const ImFontGlyph* added = font_of(fonts, FIELD_TEXT_SIZE)->FindGlyphNoFallback(static_cast<ImWchar>(c));
      ASSERT_TRUE(added);
      EXPECT_FALSE(font_of(fonts, 20.0f)->FindGlyphNoFallback(static_cast<ImWchar>(c)));
      const ImFontGlyph incremental = *added;
      const std::vector<int> incremental_pixels = glyph_pixels(atlas, incremental);
      // The renderer's RGBA copy has the new glyph too.
      atlas.GetTexDataAsRGBA32(&rgba, &w, &h);
      const int at = static_cast<int>(std::lround(incremental.V0 * h + (incremental.V1 - incremental.V0) * h / 2)) * w +
                     static_cast<int>(std::lround(incremental.U0 * w + (incremental.U1 - incremental.U0) * w / 2));
      EXPECT_EQ(rgba[at * 4 + 3], atlas.TexPixelsAlpha8[at]);

      build_fonts(fonts, atlas, scale);  // the same character, baked by a full build
      const ImFontGlyph* full = font_of(fonts, FIELD_TEXT_SIZE)->FindGlyphNoFallback(static_cast<ImWchar>(c));
      ASSERT_TRUE(full);
      EXPECT_FLOAT_EQ(incremental.AdvanceX, full->AdvanceX) << std::hex << static_cast<unsigned>(c);
      EXPECT_NEAR(incremental.X0, full->X0, 0.01f);
      EXPECT_NEAR(incremental.Y0, full->Y0, 0.01f);
      EXPECT_NEAR(incremental.X1, full->X1, 0.01f);
      EXPECT_NEAR(incremental.Y1, full->Y1, 0.01f);
      const std::vector<int> full_pixels = glyph_pixels(atlas, *full);
      ASSERT_EQ(incremental_pixels.size(), full_pixels.size());
      int differ = 0;
      for (std::size_t i = 0; i < full_pixels.size(); ++i) differ += std::abs(incremental_pixels[i] - full_pixels[i]) > 2;
      EXPECT_EQ(differ, 0) << "of " << full_pixels.size() << " pixels";
      ImGui::DestroyContext();
    }
  }
}

// Windows' generic OpenGL 1.1 takes textures of up to 1024 x 1024; an atlas
// larger than that is refused and every glyph drawn as a box.
TEST_F(FontSetTest, AtlasFitsTheLargestTextureWithEveryGlyph) {
  const FontSet probe = load_font_set(Lang::Ja);
  ASSERT_TRUE(probe.cjk) << "no Noto CJK collection reachable from here";
  const struct {
    Lang lang;
    float scale;
    int limit;
    float baked_scale;  // sharp, or at scale 1 when nothing else fits
  } cases[] = {
      {Lang::En, 1.5f, 1024, 1.5f}, {Lang::Ja, 1.0f, 1024, 1.0f}, {Lang::Ja, 1.5f, 1024, 1.5f},
      {Lang::Ja, 2.0f, 1024, 1.0f}, {Lang::Ja, 3.0f, 1024, 1.0f}, {Lang::Ru, 2.0f, 4096, 2.0f},
  };
  for (const auto& c : cases) {
    FontSet fonts = load_font_set(c.lang);
    note_text(fonts, "C:\\鯨鯱鰐", FIELD_TEXT_SIZE);
    ImGui::CreateContext();
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    build_fonts(fonts, atlas, c.scale, c.limit);
    const std::string what = std::to_string(static_cast<int>(c.lang)) + " at " + std::to_string(c.scale) +
                             " within " + std::to_string(c.limit);
    EXPECT_LE(atlas.TexWidth, c.limit) << what;
    EXPECT_LE(atlas.TexHeight, c.limit) << what;
    EXPECT_EQ(fonts.baked_scale, c.baked_scale) << what;
    for (const float size : FONT_SIZES) {
      const ImFont* f = font_of(fonts, size);
      EXPECT_FLOAT_EQ(f->FontSize * f->Scale, size) << what << ": the line height stays the size";
      for (const char32_t ch : {U'A', U'…', U'鯨'}) {
        if (ch == U'鯨' && (size != FIELD_TEXT_SIZE || !fonts.cjk)) continue;
        const ImFontGlyph* g = f->FindGlyphNoFallback(static_cast<ImWchar>(ch));
        EXPECT_TRUE(g && g->Visible) << what << ", size " << size << ": U+" << std::hex << static_cast<unsigned>(ch);
      }
    }
    ImGui::DestroyContext();
  }
}

// A font file made to hurt the window (tools/hostile_fonts.py).
std::string hostile_font(const char* name) { return read_text(join_path(HOSTILE_FONTS_DIR, name)); }

// A CJK face whose glyphs, each within the bound on one glyph, take more
// room together than any texture holds: the window's text is drawn without
// it, within the texture, rather than in an atlas the renderer refuses (or,
// at the width of Windows' generic OpenGL, with glyphs written past the
// atlas's end).
TEST_F(FontSetTest, CjkFaceWhoseGlyphsNoTextureHoldsIsLeftOut) {
  write_bytes(join_path(windir, "Fonts\\YuGothM.ttc"), hostile_font("oversize-cjk.ttf"));
  for (const int limit : {1024, LARGEST_ATLAS}) {
    FontSet fonts = load_font_set(Lang::Ja);
    ASSERT_TRUE(fonts.cjk) << "the face passes the checks of a face";
    ImGui::CreateContext();
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    build_fonts(fonts, atlas, 1.0f, limit);
    EXPECT_FALSE(fonts.cjk) << limit;
    EXPECT_TRUE(fonts.cjk_path.empty()) << limit;
    EXPECT_LE(atlas.TexWidth, limit);
    EXPECT_LE(atlas.TexHeight, limit);
    for (const float size : FONT_SIZES) {
      for (const char32_t ch : {U'A', U'…'}) {
        const ImFontGlyph* g = font_of(fonts, size)->FindGlyphNoFallback(static_cast<ImWchar>(ch));
        EXPECT_TRUE(g && g->Visible) << limit << ", size " << size << ": U+" << std::hex << static_cast<unsigned>(ch);
      }
    }
    ImGui::DestroyContext();
  }
}

// A face whose glyphs each take FreeType some 45 ms to load (CFF
// subroutines run to its limit of operations) would hold up the first frame
// for a minute, a tenth of which it takes to load the texts' characters
// once: it is passed over for the next candidate.
TEST_F(FontSetTest, CjkFaceSlowToLoadIsPassedOver) {
  write_bytes(join_path(windir, "Fonts\\YuGothM.ttc"), hostile_font("slow-cff.otf"));
  write_bytes(join_path(windir, "Fonts\\meiryo.ttc"), noto_sans_bytes());
  const FontSet fonts = load_font_set(Lang::Ja);
  EXPECT_EQ(fonts.cjk_path, join_path(windir, "Fonts\\meiryo.ttc"));
}

// The fonts are baked before the window knows its renderer's largest
// texture; a smaller limit rebuilds them only when the atlas is larger.
TEST(FontSet, RefreshRebuildsForASmallerLimitOnlyWhenTheAtlasExceedsIt) {
  FontSet fonts = load_font_set(Lang::En);
  ImGui::CreateContext();
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  build_fonts(fonts, atlas, 3.0f);
  const int limit = std::max(atlas.TexWidth, atlas.TexHeight) / 2;
  EXPECT_FALSE(refresh_fonts(fonts, atlas, 3.0f, LARGEST_ATLAS));
  EXPECT_TRUE(refresh_fonts(fonts, atlas, 3.0f, limit));
  EXPECT_LE(atlas.TexWidth, limit);
  EXPECT_LE(atlas.TexHeight, limit);
  EXPECT_FALSE(refresh_fonts(fonts, atlas, 3.0f, 2 * limit)) << "a larger limit changes nothing";
  EXPECT_FALSE(refresh_fonts(fonts, atlas, 3.0f, limit));
  EXPECT_TRUE(refresh_fonts(fonts, atlas, 2.0f, limit)) << "another scale";
  ImGui::DestroyContext();
}

TEST(FontSet, EveryFaceOnceForTheLifeOfTheWindow) {
  FontSet fonts = load_font_set(Lang::Ja);
  ImGui::CreateContext();
  for (const float scale : {1.0f, 1.5f}) {
    build_fonts(fonts, *ImGui::GetIO().Fonts, scale);
    for (const ImFontConfig& config : ImGui::GetIO().Fonts->ConfigData) {
      const void* data = config.FontData;
      const bool shared = data == fonts.noto_sans.bytes.data() || data == fonts.default_face.bytes.data() ||
                          (fonts.cjk && data == fonts.cjk->bytes.data());
      EXPECT_TRUE(shared) << config.Name << ": a copy of its face";
      EXPECT_FALSE(config.FontDataOwnedByAtlas) << config.Name << ": the atlas would free it";
    }
  }
  ImGui::DestroyContext();
}

TEST(FontSet, LatinSetHasEverySizeAndNoCjk) {
  FontSet fonts = load_font_set(Lang::De);
  ImGui::CreateContext();
  build_fonts(fonts, *ImGui::GetIO().Fonts, 1.0f);
  for (const float size : FONT_SIZES) {
    ImFont* f = font_of(fonts, size);
    ASSERT_TRUE(f);
    EXPECT_NEAR(drawn_advance(f, 'H'), advance_at(fonts.noto_sans, 'H', size), 0.01f) << size;
    EXPECT_FLOAT_EQ(f->FontSize * f->Scale, size) << "a line is the size high";
    EXPECT_TRUE(f->FindGlyphNoFallback(0x00FC)) << "ü";
    EXPECT_TRUE(f->FindGlyphNoFallback(0x2026)) << "…";
    EXPECT_EQ(chain(f), (std::vector<std::string>{"noto-sans", "default"}));
  }
  ASSERT_TRUE(fonts.monospace);
  EXPECT_EQ(chain(fonts.monospace), std::vector<std::string>{"default"});
  EXPECT_NEAR(drawn_advance(fonts.monospace, 'M'), advance_at(fonts.default_face, 'M', MONOSPACE_SIZE), 0.01f);
  ImGui::DestroyContext();
}

// At 150 % each line is 1.5 times its size high exactly (14.5 at 21.75
// pixels, not rounded to 22 or 21.5), and its glyphs are FreeType's at the
// whole pixels of that.
TEST(FontSet, BakedAtSizeTimesScaleUnrounded) {
  FontSet fonts = load_font_set(Lang::En);
  ImGui::CreateContext();
  build_fonts(fonts, *ImGui::GetIO().Fonts, 1.5f);
  for (const float size : FONT_SIZES) {
    const ImFont* f = font_of(fonts, size);
    EXPECT_FLOAT_EQ(f->FontSize, size * 1.5f) << size;
    EXPECT_NEAR(drawn_advance(f, 'W'), advance_at(fonts.noto_sans, 'W', size, 1.5f), 0.01f) << size;
  }
  ImGui::DestroyContext();
}

}  // namespace
}  // namespace setup
