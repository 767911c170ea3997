// The check a font file from the system passes before the rasteriser reads
// it: a tiny face built here, damaged one way at a time, and the fonts of
// the build machine, which it must accept.
#include "base/font_tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sys/files.h"
#include "ui/kit/assets.h"

namespace setup {
namespace {

using Table = std::vector<std::uint8_t>;

void put16(Table& t, std::size_t at, unsigned v) {
  t[at] = static_cast<std::uint8_t>(v >> 8);
  t[at + 1] = static_cast<std::uint8_t>(v);
}
void put32(Table& t, std::size_t at, std::uint32_t v) {
  put16(t, at, v >> 16);
  put16(t, at + 2, v & 0xFFFF);
}
void append16(Table& t, unsigned v) {
  t.resize(t.size() + 2);
  put16(t, t.size() - 2, v);
}

// A face of three glyphs: none, a triangle, and the triangle again as a
// composite; "A" and "B" map to the two. TrueType outlines, or with `cff`
// three empty charstrings in a CFF table instead of glyf and loca.
struct TinyFace {
  std::map<std::string, Table> tables;

  explicit TinyFace(bool cff = false) {
    Table head(54, 0);
    put16(head, 18, 1000);  // units per em
    put16(head, 50, 0);     // short loca offsets
    Table hhea(36, 0);
    put16(hhea, 4, 800);
    put16(hhea, 6, 0x10000 - 200);
    put16(hhea, 34, 3);  // long metrics for all three glyphs
    Table maxp(6, 0);
    put32(maxp, 0, 0x00005000);
    put16(maxp, 4, 3);
    tables = {{"head", head}, {"hhea", hhea}, {"maxp", maxp}, {"hmtx", Table(12, 0)}, {"cmap", cmap()}};
    if (cff) {
      tables["CFF "] = cff_table();
    } else {
      tables["glyf"] = glyf();
      tables["loca"] = {0, 0, 0, 0, 0, 15, 0, 24};  // glyph 0 empty, 1 at 0, 2 at 30, end at 48
    }
  }

  // Format 4: "A" and "B" to glyphs 1 and 2, then the closing U+FFFF segment.
  static Table cmap() {
    Table t;
    for (unsigned v : {0u, 1u, 3u, 1u}) append16(t, v);  // version, one record: Windows, Unicode BMP
    append16(t, 0), append16(t, 12);                      // the subtable's offset
    for (unsigned v : {4u, 32u, 0u, 4u, 4u, 1u, 0u}) append16(t, v);  // format, length, language, 2 segments, search
    for (unsigned v : {0x42u, 0xFFFFu, 0u, 0x41u, 0xFFFFu}) append16(t, v);  // ends, pad, starts
    for (unsigned v : {0x10000u - 0x40u, 1u, 0u, 0u}) append16(t, v);        // deltas, range offsets
    return t;
  }

  // A triangle of three on-curve points, then a composite placing it.
  static Table glyf() {
    Table t;
    for (unsigned v : {1u, 0u, 0u, 500u, 500u, 2u, 0u}) append16(t, v);  // 1 contour, box, end point 2, no instructions
    t.insert(t.end(), {1, 1, 1});                                         // on the curve, two-byte deltas
    for (unsigned v : {0u, 500u, 0x10000u - 250u, 0u, 0u, 500u}) append16(t, v);
    t.push_back(0);  // to an even length
    for (unsigned v : {0x10000u - 1, 0u, 0u, 500u, 500u, 3u, 1u, 10u, 10u}) append16(t, v);  // one component: words, offsets
    return t;
  }

  // Header, the name "A", a top DICT with the charstrings' offset, no
  // strings, no global subrs, three "endchar" charstrings.
  static Table cff_table() {
    Table t = {1, 0, 4, 1, 0, 1, 1, 1, 2, 'A'};
    t.insert(t.end(), {0, 1, 1, 1, 7, 29, 0, 0, 0, 25, 17});  // top DICT: 25 charstrings
    t.insert(t.end(), {0, 0, 0, 0});                          // strings, global subrs
    t.insert(t.end(), {0, 3, 1, 1, 2, 3, 4, 14, 14, 14});
    return t;
  }

  // The file: the table directory, then the tables in tag order.
  std::vector<std::uint8_t> bytes() const {
    Table out(12 + 16 * tables.size(), 0);
    put32(out, 0, tables.count("CFF ") ? 0x4F54544Fu : 0x00010000u);
    put16(out, 4, static_cast<unsigned>(tables.size()));
    std::size_t entry = 12;
    for (const auto& [tag, table] : tables) {
      std::copy(tag.begin(), tag.end(), out.begin() + static_cast<std::ptrdiff_t>(entry));
      put32(out, entry + 8, static_cast<std::uint32_t>(out.size()));
      put32(out, entry + 12, static_cast<std::uint32_t>(table.size()));
      out.insert(out.end(), table.begin(), table.end());
      out.resize((out.size() + 3) & ~std::size_t{3});
      entry += 16;
    }
    return out;
  }
};

Status check(const std::vector<std::uint8_t>& bytes) { return check_font_tables(bytes, 0); }

TEST(FontTables, TheTinyFacesPass) {
  EXPECT_EQ(check(TinyFace().bytes()).error(), "");
  EXPECT_EQ(check(TinyFace(true).bytes()).error(), "");
}

TEST(FontTables, DamagedFacesAreRefusedForWhatIsWrong) {
  const struct {
    const char* what;
    bool cff;
    std::function<void(TinyFace&)> damage;
    std::function<void(std::vector<std::uint8_t>&)> damage_file;
    const char* fault;
  } cases[] = {
      {"a table cut off by the end of the file", false, nullptr,
       [](auto& file) { file.resize(file.size() - 40); }, "a table is past the end of the file"},
      {"a directory longer than the file", false, nullptr, [](auto& file) { put16(file, 4, 500); },
       "the table directory is past the end of the file"},
      {"loca offset past glyf", false, [](TinyFace& f) { put16(f.tables["loca"], 6, 40); }, nullptr,
       "loca: a glyph past glyf"},
      {"loca shorter than the glyph count", false, [](TinyFace& f) { f.tables["loca"].resize(6); }, nullptr,
       "loca: shorter than its glyph count"},
      {"cmap subtable past its table", false, [](TinyFace& f) { put16(f.tables["cmap"], 10, 200); }, nullptr,
       "cmap: a subtable past its table"},
      {"cmap search fields that send the search to the wrong segment", false,
       [](TinyFace& f) { put16(f.tables["cmap"], 12 + 8, 2); }, nullptr,
       "cmap: a character mapped to a glyph that does not exist"},
      {"cmap segments past its table", false,
       [](TinyFace& f) {
         for (const auto& [at, v] : {std::pair{6, 40}, {8, 32}, {10, 4}, {12, 8}}) put16(f.tables["cmap"], 12 + at, v);
       },
       nullptr, "cmap: the format 4 search reaches past its table"},
      {"cmap glyph array past its table", false, [](TinyFace& f) { put16(f.tables["cmap"], 12 + 28, 100); },
       nullptr, "cmap: a segment's glyph array past its table"},
      {"cmap mapping to a glyph that does not exist", false,
       [](TinyFace& f) { put16(f.tables["cmap"], 12 + 24, 0x10000 - 0x3F); }, nullptr,
       "cmap: a character mapped to a glyph that does not exist"},
      {"cmap of a format the rasteriser cannot read", false, [](TinyFace& f) { put16(f.tables["cmap"], 12, 2); },
       nullptr, "cmap: a subtable format"},
      {"hmtx too short", false, [](TinyFace& f) { f.tables["hmtx"].resize(8); }, nullptr,
       "hmtx: shorter than its glyphs' metrics"},
      {"hmtx too short for the glyphs after the long metrics", false,
       [](TinyFace& f) {
         put16(f.tables["hhea"], 34, 1);
         f.tables["hmtx"].resize(6);
       },
       nullptr, "hmtx: shorter than its glyphs' metrics"},
      {"a glyph's points past the glyph", false, [](TinyFace& f) { put16(f.tables["glyf"], 10, 40); }, nullptr,
       "glyf: a glyph's"},
      {"a glyph box whose left side is right of its right side", false,
       [](TinyFace& f) { put16(f.tables["glyf"], 2, 600); }, nullptr, "glyf: a glyph box with its sides out of order"},
      {"a composite box upside down", false, [](TinyFace& f) { put16(f.tables["glyf"], 30 + 4, 600); }, nullptr,
       "glyf: a glyph box with its sides out of order"},
      {"a composite that contains itself", false, [](TinyFace& f) { put16(f.tables["glyf"], 30 + 12, 2); },
       nullptr, "glyf: a composite glyph that contains itself"},
      {"a composite of contour count -2 that contains itself", false,
       [](TinyFace& f) {
         put16(f.tables["glyf"], 30, 0x10000 - 2);
         put16(f.tables["glyf"], 30 + 12, 2);
       },
       nullptr, "glyf: a composite glyph that contains itself"},
      {"a composite placed by matching points", false, [](TinyFace& f) { put16(f.tables["glyf"], 30 + 10, 1); },
       nullptr, "glyf: a component placed by matching points"},
      {"a composite scaled past 16-bit coordinates", false,
       [](TinyFace& f) { put16(f.tables["glyf"], 30 + 14, 0x7FFF); }, nullptr,
       "glyf: a composite glyph scaled beyond 16-bit coordinates"},
      {"CFF charstrings offset out of range", true, [](TinyFace& f) { put16(f.tables["CFF "], 18, 0x7FFF); },
       nullptr, "CFF: the charstrings INDEX is past the table"},
      {"CFF charstrings INDEX longer than the table", true, [](TinyFace& f) { f.tables["CFF "][31] = 200; },
       nullptr, "CFF: the charstrings INDEX is past the table"},
      {"CFF header size past the table", true, [](TinyFace& f) { f.tables["CFF "][2] = 250; }, nullptr,
       "CFF: the name INDEX is past the table"},
      {"CFF INDEX with offsets of five bytes", true, [](TinyFace& f) { f.tables["CFF "][27] = 5; }, nullptr,
       "CFF: the charstrings INDEX has an offset size outside 1 to 4"},
      {"CFF with fewer charstrings than glyphs", true,
       [](TinyFace& f) {
         put16(f.tables["maxp"], 4, 4);
         f.tables["hmtx"].resize(16);
       },
       nullptr, "CFF: fewer charstrings than glyphs"},
      {"neither outlines", false,
       [](TinyFace& f) {
         f.tables.erase("glyf");
         f.tables.erase("loca");
       },
       nullptr, "neither glyf nor CFF"},
  };
  for (const auto& c : cases) {
    TinyFace face(c.cff);
    if (c.damage) c.damage(face);
    std::vector<std::uint8_t> file = face.bytes();
    if (c.damage_file) c.damage_file(file);
    const Status status = check(file);
    ASSERT_FALSE(status.ok()) << c.what;
    EXPECT_EQ(status.error().rfind(c.fault, 0), 0u) << c.what << ": " << status.error();
  }
}

// An INDEX of the entries, with offsets of four bytes.
Table cff_index(const std::vector<Table>& entries) {
  Table t;
  append16(t, static_cast<unsigned>(entries.size()));
  if (entries.empty()) return t;
  t.push_back(4);
  std::uint32_t offset = 1;
  for (std::size_t i = 0; i <= entries.size(); ++i) {
    t.resize(t.size() + 4);
    put32(t, t.size() - 4, offset);
    if (i < entries.size()) offset += static_cast<std::uint32_t>(entries[i].size());
  }
  for (const Table& e : entries) t.insert(t.end(), e.begin(), e.end());
  return t;
}

// Glyph 2 of the tiny face holds `copies` components of glyph 3, which holds
// as many of glyph 4, and so on for `levels` glyphs; the last holds copies
// of a glyph that does not exist. No points at all.
void fan_out_components(TinyFace& f, unsigned levels, unsigned copies) {
  Table& glyf = f.tables["glyf"];
  glyf.resize(30);
  Table loca = {0, 0, 0, 0};
  const unsigned glyphs = 2 + levels;
  for (unsigned g = 2; g < glyphs; ++g) {
    append16(loca, static_cast<unsigned>(glyf.size() / 2));
    for (unsigned v : {0x10000u - 1, 0u, 0u, 0u, 0u}) append16(glyf, v);
    for (unsigned i = 0; i < copies; ++i) {
      for (unsigned v : {i + 1 < copies ? 0x23u : 3u, g + 1 < glyphs ? g + 1 : 0xFFFFu, 0u, 0u}) append16(glyf, v);
    }
  }
  append16(loca, static_cast<unsigned>(glyf.size() / 2));
  f.tables["loca"] = loca;
  put16(f.tables["maxp"], 4, glyphs);
  f.tables["hmtx"].resize(4 * glyphs);
}

// Glyph 1's charstring calls global subr 0, which calls subr 1 `copies`
// times, and so on for `levels` subrs; the last only returns.
void fan_out_charstrings(TinyFace& f, unsigned levels, unsigned copies) {
  std::vector<Table> subrs;
  for (unsigned k = 0; k < levels; ++k) {
    Table subr;
    for (unsigned i = 0; k + 1 < levels && i < copies; ++i) subr.insert(subr.end(), {std::uint8_t(k + 1 + 32), 0x1D});
    subr.push_back(0x0B);  // return
    subrs.push_back(subr);
  }
  const Table gsubrs = cff_index(subrs);
  const Table charstrings = cff_index({{14}, {32, 0x1D, 14}, {14}});
  Table t = {1, 0, 4, 1, 0, 1, 1, 1, 2, 'A', 0, 1, 1, 1, 7, 29, 0, 0, 0, 0, 17, 0, 0};
  put32(t, 16, static_cast<std::uint32_t>(t.size() + gsubrs.size()));  // the charstrings' offset
  t.insert(t.end(), gsubrs.begin(), gsubrs.end());
  t.insert(t.end(), charstrings.begin(), charstrings.end());
  f.tables["CFF "] = t;
}

// Components or subroutines that fan out level by level add nothing to
// draw, yet would keep the rasteriser busy for as long as their product.
TEST(FontTables, FanOutIsRefusedBeyondItsBound) {
  const struct {
    const char* what;
    bool cff;
    unsigned levels, copies;
    const char* fault;  // empty: accepted
  } cases[] = {
      {"composites, 2 levels of 12", false, 2, 12, ""},
      {"composites, 8 levels of 12", false, 8, 12, "glyf: a composite glyph of too many components"},
      {"composites, 5 levels of 40", false, 5, 40, "glyf: a composite glyph of too many components"},
      {"subrs, 3 levels of 8", true, 3, 8, ""},
      {"subrs, 9 levels of 8", true, 9, 8, "CFF: a glyph's charstring runs too long"},
      {"subrs, 5 levels of 40", true, 5, 40, "CFF: a glyph's charstring runs too long"},
  };
  for (const auto& c : cases) {
    TinyFace face(c.cff);
    if (c.cff) {
      fan_out_charstrings(face, c.levels, c.copies);
    } else {
      fan_out_components(face, c.levels, c.copies);
    }
    EXPECT_EQ(check(face.bytes()).error(), c.fault) << c.what;
  }
}

// The offsets of a collection's faces.
std::vector<std::size_t> faces_of(std::span<const std::uint8_t> b) {
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "ttcf") return {0};
  std::vector<std::size_t> out;
  const auto u32 = [&](std::size_t at) {
    return std::size_t{b[at]} << 24 | std::size_t{b[at + 1]} << 16 | std::size_t{b[at + 2]} << 8 | b[at + 3];
  };
  for (std::size_t i = 0, n = u32(8); i < n; ++i) out.push_back(u32(12 + 4 * i));
  return out;
}

// The embedded Noto Sans, and the build machine's Noto fonts (Debian's
// fonts-noto-core and fonts-noto-cjk, from the Z: drive): TrueType with
// composite glyphs and the CJK collection's CFF faces with their FDSelect.
TEST(FontTables, RealFontsPass) {
  EXPECT_EQ(check_font_tables(assets::noto_sans(), 0).error(), "") << "the embedded Noto Sans";
  for (const char* path : {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                           "/usr/share/fonts/truetype/noto/NotoSerif-Bold.ttf",
                           "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                           "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"}) {
    auto file = map_whole_file(path);
    ASSERT_TRUE(file.ok()) << path << ": " << file.error();
    const auto bytes = file.value().bytes();
    for (const std::size_t face : faces_of(bytes)) {
      EXPECT_EQ(check_font_tables(bytes, face).error(), "") << path << " at " << face;
    }
  }
}

}  // namespace
}  // namespace setup
