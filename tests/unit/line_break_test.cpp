#include "base/line_break.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace setup {
namespace {

// Every character one unit wide, so a width is a number of characters.
std::vector<std::string> lines_of(std::string_view text, float width) {
  std::vector<std::string> out;
  for (const TextLine& line : break_lines(text, width, [](char32_t) { return 1.0f; })) {
    out.emplace_back(text.substr(line.begin, line.end - line.begin));
  }
  return out;
}

using Lines = std::vector<std::string>;

TEST(LineBreak, LinesInAWidth) {
  const struct {
    const char* text;
    float width;
    Lines lines;
  } cases[] = {
      {"", 10, {""}},
      {"one two three", 7, {"one two", "three"}},
      {"one two", 3, {"one", "two"}},                // the space hangs at the line's end
      {"one   two", 4, {"one", "two"}},              // a run of spaces
      {"one\ntwo", 100, {"one", "two"}},             // a line feed ends a line
      {"one\n\ntwo", 100, {"one", "", "two"}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},     // a word wider than the line
      {"C:\\Users\\name\\Programs", 30, {"C:\\Users\\name\\Programs"}},
      {"x C:\\Users\\name\\Programs", 20, {"x", "C:\\Users\\name\\Progra", "ms"}},
      // Between CJK characters.
      {"\u3042\u3044\u3046\u3048\u304A", 2, {"\u3042\u3044", "\u3046\u3048", "\u304A"}},  // あいうえお
      {"\uAC00\uB098\uB2E4\uB77C", 3, {"\uAC00\uB098\uB2E4", "\uB77C"}},                  // 가나다라
      {"\u5B89\u88C5\u5230", 2, {"\u5B89\u88C5", "\u5230"}},                              // 安装到
      // No break before 。 or a small kana: the character before goes along.
      {"\u3042\u3044\u3046\u3002", 3, {"\u3042\u3044", "\u3046\u3002"}},                  // あいう。
      {"\u3042\u3044\u3063\u3046", 2, {"\u3042", "\u3044\u3063", "\u3046"}},              // あいっう
      {"\u30E1\u30FC\u30BF\u30FC", 3, {"\u30E1\u30FC", "\u30BF\u30FC"}},                  // メーター
      // An ellipsis stays with what it follows, unless that is a space.
      {"\u3042\u3044\u3046\u2026", 3, {"\u3042\u3044", "\u3046\u2026"}},          // あいう…
      {"\u3042\u3044\u2025\u2025", 3, {"\u3042", "\u3044\u2025\u2025"}},          // あい‥‥
      {"ab \u2026", 2, {"ab", "\u2026"}},
      // No break after 「.
      {"\u3042\u300C\u3044\u3046\u300D", 2, {"\u3042", "\u300C\u3044", "\u3046\u300D"}},  // あ「いう」
      // A Latin word between CJK characters stays whole.
      {"\u7528\u306EDPS\u30E1\u30FC\u30BF\u30FC", 4, {"\u7528\u306E", "DPS", "\u30E1\u30FC\u30BF\u30FC"}},
      {"Velmora Legacy \u7528\u306E DPS", 17, {"Velmora Legacy \u7528\u306E", "DPS"}},
      // Beyond U+FFFF.
      {"\U00020BB7\U00020BB7\U00020BB7", 2, {"\U00020BB7\U00020BB7", "\U00020BB7"}},
  };
  for (const auto& c : cases) EXPECT_EQ(lines_of(c.text, c.width), c.lines) << c.text << " in " << c.width;
}

TEST(LineBreak, AdvancesDecideTheWidth) {
  // Ideographs two units wide, Latin one: 6 units take "ab" and two ideographs.
  const std::string text = "ab\u5B89\u88C5\u5230";
  const auto advance = [](char32_t c) { return c < 0x80 ? 1.0f : 2.0f; };
  const auto lines = break_lines(text, 6, advance);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(text.substr(lines[0].begin, lines[0].end - lines[0].begin), "ab\u5B89\u88C5");
  EXPECT_EQ(text.substr(lines[1].begin, lines[1].end - lines[1].begin), "\u5230");
}

TEST(LineBreak, Opportunities) {
  const struct {
    char32_t before, after;
    bool may;
  } cases[] = {
      {' ', 'a', true},       {'a', 'b', false},      {'a', ' ', false},     {'.', 'a', false},
      {0x7528, 0x306E, true},  // 用の
      {'a', 0x7528, true},     {0x7528, 'a', true},   {0x306E, 0x3002, false},  // の。
      {0x3042, 0x3001, false},  // あ、
      {0x3042, 0xFF0C, false},  // あ，
      {0x3042, 0xFF1F, false},  // あ？
      {0x3042, 0xFF09, false},  // あ）
      {0x3042, ')', false},    {0x3042, 0x300D, false},  {0x3042, 0x300F, false},  // 」』
      {0x30E1, 0x30FC, false},  // メー
      {0x30C8, 0x30C3, false},  // トッ
      {0xFF08, 0x3042, false},  // （あ
      {0x300C, 0x3042, false},  // 「あ
      {0x300E, 0x3042, false},  // 『あ
      {0x3042, 0xFF08, true},   // あ（
      {0xAC00, 0xB098, true},   // 가나
      {0x20BB7, 0x3042, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(may_break_between(c.before, c.after), c.may) << std::hex << "U+" << static_cast<unsigned>(c.before) << " U+" << static_cast<unsigned>(c.after);
  }
}

}  // namespace
}  // namespace setup
