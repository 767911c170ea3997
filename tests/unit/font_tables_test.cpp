// What the window checks of a font file from the system beyond FreeType's
// own checks: a table directory inside the file, and proportions an atlas
// holds. A small face built here, cut or bent one way at a time, and the
// fonts of the build machine, which must pass.
#include "base/font_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sys/files.h"
#include "ui/kit/assets.h"

namespace setup {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// A single font's directory of `tables` tables of 8 bytes each, laid out
// after it; or a collection header of `faces` faces around it.
Bytes font(unsigned tables) {
  Bytes b(12 + 16 * tables + 8 * tables, 0);
  put32(b, 0, 0x00010000);
  b[5] = static_cast<std::uint8_t>(tables);
  for (unsigned i = 0; i < tables; ++i) {
    put32(b, 12 + 16 * i, 0x74616200 + i);  // "tab0", "tab1", ...
    put32(b, 12 + 16 * i + 8, 12 + 16 * tables + 8 * i);
    put32(b, 12 + 16 * i + 12, 8);
  }
  return b;
}

Bytes collection(std::uint32_t faces, std::uint32_t first_directory, const Bytes& face) {
  Bytes b(16, 0);
  put32(b, 0, 0x74746366);  // "ttcf"
  put32(b, 4, 0x00010000);
  put32(b, 8, faces);
  put32(b, 12, first_directory);
  Bytes moved = face;  // its tables' offsets count from the file's start
  for (unsigned i = 0; i < moved[5]; ++i) {
    const std::size_t at = 12 + 16 * i + 8;
    put32(moved, at, (std::uint32_t{moved[at]} << 24 | moved[at + 1] << 16 | moved[at + 2] << 8 | moved[at + 3]) + 16);
  }
  b.insert(b.end(), moved.begin(), moved.end());
  return b;
}

TEST(FontTables, DirectoryInsideTheFile) {
  Bytes table_past_end = font(3);
  put32(table_past_end, 12 + 16 * 2 + 12, 9);  // the last table a byte longer than the file
  Bytes huge_offset = font(3);
  put32(huge_offset, 12 + 16 + 8, 0xFFFFFFF0u);
  Bytes cut = font(3);
  cut.resize(cut.size() - 4);
  Bytes many_tables = font(2);
  many_tables[4] = 0x01;  // 258 tables listed
  const struct {
    const char* what;
    Bytes bytes;
    int index;
    bool ok;
  } cases[] = {
      {"a font", font(3), 0, true},
      {"a font with no tables", font(0), 0, true},
      {"a second face of a single font", font(3), 1, false},
      {"a negative face", font(3), -1, false},
      {"nothing", {}, 0, false},
      {"shorter than a directory's header", Bytes(11, 0), 0, false},
      {"a directory listing more tables than the file holds", many_tables, 0, false},
      {"a table a byte past the end", table_past_end, 0, false},
      {"a table far past the end", huge_offset, 0, false},
      {"cut inside its last table", cut, 0, false},
      {"a collection of one, face 0", collection(1, 16, font(3)), 0, true},
      {"a collection of one, face 1", collection(1, 16, font(3)), 1, false},
      {"a collection pointing past its end", collection(1, 0x7FFFFFF0u, font(3)), 0, false},
      {"a collection claiming faces it has no room for", collection(0x1000000u, 16, font(3)), 5000, false},
      {"a collection with a face cut short", collection(1, 16, table_past_end), 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(check_table_directory(c.bytes, c.index).ok(), c.ok) << c.what;
}

TEST(FontTables, ProportionsAnAtlasHolds) {
  const FaceMetrics noto{1000, 1069, -293, -621, -389, 2800, 1067};  // Noto Sans
  const auto with = [&](auto change) {
    FaceMetrics m = noto;
    change(m);
    return m;
  };
  const struct {
    const char* what;
    FaceMetrics metrics;
    bool ok;
  } cases[] = {
      {"Noto Sans", noto, true},
      {"an em of 16 units", with([](FaceMetrics& m) { m = {16, 12, -4, -8, -8, 16, 16}; }), true},
      {"an em of one unit", with([](FaceMetrics& m) { m.units_per_em = 1; }), false},
      {"an em of 15 units", with([](FaceMetrics& m) { m.units_per_em = 15; }), false},
      {"an em of 16385 units", with([](FaceMetrics& m) { m.units_per_em = 16385; }), false},
      {"an ascent one unit above the descent", with([](FaceMetrics& m) { m.ascender = m.descender + 1; }), false},
      {"an ascent below the descent", with([](FaceMetrics& m) { m.ascender = -500; }), false},
      {"a line a quarter em high", with([](FaceMetrics& m) { m.ascender = 250 + m.descender; }), true},
      {"a box 16 ems right", with([](FaceMetrics& m) { m.x_max = 16000; }), true},
      {"a box far larger than the em", with([](FaceMetrics& m) { m.x_max = 0x7FFF; }), false},
      {"a box far below the baseline", with([](FaceMetrics& m) { m.y_min = -0x8000; }), false},
  };
  for (const auto& c : cases) EXPECT_EQ(check_face_proportions(c.metrics).ok(), c.ok) << c.what;
}

// The faces of a file: 0 for a single font, every face of a collection.
std::vector<int> faces_of(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "ttcf") return {0};
  std::vector<int> out;
  for (int i = 0; i < static_cast<int>(bytes[11]); ++i) out.push_back(i);
  return out;
}

// The embedded Noto Sans, and the build machine's Noto fonts (Debian's
// fonts-noto-core and fonts-noto-cjk, from the Z: drive).
TEST(FontTables, RealFontsPass) {
  EXPECT_EQ(check_table_directory(assets::noto_sans(), 0).error(), "") << "the embedded Noto Sans";
  for (const char* path : {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                           "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                           "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"}) {
    auto file = map_whole_file(path);
    ASSERT_TRUE(file.ok()) << path << ": " << file.error();
    const auto bytes = file.value().bytes();
    for (const int face : faces_of(bytes)) EXPECT_EQ(check_table_directory(bytes, face).error(), "") << path << " #" << face;
  }
}

}  // namespace
}  // namespace setup
