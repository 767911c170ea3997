#include "base/line_break.h"

#include <gtest/gtest.h>

#include <ostream>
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

}  // namespace

void PrintTo(const TextSpan& span, std::ostream* out) { *out << "[" << span.begin << ", " << span.end << ")"; }

namespace {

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
      // Between CJK characters.
      {"\u3042\u3044\u3046\u3048\u304A", 2, {"\u3042\u3044", "\u3046\u3048", "\u304A"}},  // あいうえお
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

// Korean is written with spaces between words; a word breaks only when it
// is wider than a whole line.
TEST(LineBreak, KoreanBreaksBetweenWords) {
  const struct {
    const char* text;
    float width;
    Lines lines;
  } cases[] = {
      // 설치되며 / 설치 되며: the space decides, not the width.
      {"\uC124\uCE58\uB418\uBA70 \uD504\uB85C", 6, {"\uC124\uCE58\uB418\uBA70", "\uD504\uB85C"}},
      {"\uAC00 \uC124\uCE58\uB418\uBA70", 5, {"\uAC00", "\uC124\uCE58\uB418\uBA70"}},
      {"\uC124\uCE58\uB418\uBA70", 3, {"\uC124\uCE58\uB418", "\uBA70"}},  // wider than the line alone
      // 버전 2.8.0(으)로 업데이트: the version and its particle are one word.
      {"\uBC84\uC804 2.8.0(\uC73C)\uB85C \uC5C5", 10, {"\uBC84\uC804", "2.8.0(\uC73C)\uB85C", "\uC5C5"}},
      {"\uC124\uCE58. \uB418\uBA70", 4, {"\uC124\uCE58.", "\uB418\uBA70"}},
  };
  for (const auto& c : cases) EXPECT_EQ(lines_of(c.text, c.width), c.lines) << c.text << " in " << c.width;
}

// A path breaks after a separator, never inside a name: a name's spaces and
// CJK characters are no places to break, unless the line holds no separator
// to break after.
TEST(LineBreak, PathsBreakBetweenNames) {
  const struct {
    const char* text;
    float width;
    Lines lines;
  } cases[] = {
      {"C:\\Users\\WithoutSpaces\\Velmora DPS Meter", 30, {"C:\\Users\\WithoutSpaces\\", "Velmora DPS Meter"}},
      {"C:\\Users\\WithoutSpaces\\Velmora DPS Meter", 100, {"C:\\Users\\WithoutSpaces\\Velmora DPS Meter"}},
      {"C:\\Programs\\Velmora DPS Meter\\app.exe", 26, {"C:\\Programs\\", "Velmora DPS Meter\\app.exe"}},
      {"C:/Programs/Velmora DPS Meter", 20, {"C:/Programs/", "Velmora DPS Meter"}},
      {"x C:\\Users\\name\\Programs", 20, {"x C:\\Users\\name\\", "Programs"}},
      // One name wider than the line: at its spaces, then anywhere.
      {"C:\\Velmora DPS Meter", 12, {"C:\\", "Velmora DPS", "Meter"}},
      {"C:\\Velmora DPS Meter", 10, {"C:\\", "Velmora", "DPS Meter"}},
      {"C:\\Konstantinopolskaya", 8, {"C:\\", "Konstant", "inopolsk", "aya"}},
      {"C:\\\u30E6\u30FC\u30B6\u30FC\\\u30A2", 5, {"C:\\", "\u30E6\u30FC\u30B6\u30FC\\", "\u30A2"}},  // ユーザー
      // A failure text: the text around the path keeps its own rules.
      {"Something went wrong: C:\\Programs\\Velmora DPS Meter\\app.exe: Access is denied.", 40,
       {"Something went wrong: C:\\Programs\\", "Velmora DPS Meter\\app.exe: Access is", "denied."}},
      {"Something went wrong: C:\\Programs\\Velmora DPS Meter\\app.exe: Access is denied.", 30,
       {"Something went wrong:", "C:\\Programs\\Velmora DPS Meter\\", "app.exe: Access is denied."}},
      {"\u5931\u6557\u3057\u307E\u3057\u305F\uFF1AC:\\Velmora DPS Meter\\a", 24,
       {"\u5931\u6557\u3057\u307E\u3057\u305F\uFF1A", "C:\\Velmora DPS Meter\\a"}},  // 失敗しました：
      {"(C:\\Programs\\Velmora DPS Meter\\app.exe)", 26, {"(C:\\Programs\\", "Velmora DPS Meter\\app.exe)"}},
      // Network, device and registry forms.
      {"\\\\server\\share\\Velmora DPS Meter", 18, {"\\\\server\\share\\", "Velmora DPS Meter"}},
      {"\\\\server\\Velmora DPS Meter", 12, {"\\\\server\\", "Velmora DPS", "Meter"}},
      {"\\\\?\\C:\\Velmora DPS Meter", 18, {"\\\\?\\C:\\", "Velmora DPS Meter"}},
      {"HKCU\\Software\\Velmora DPS Meter: denied", 24, {"HKCU\\Software\\", "Velmora DPS Meter:", "denied"}},
      // Not paths: a name glued to a word, a relative path.
      {"xC:\\Velmora DPS", 12, {"xC:\\Velmora", "DPS"}},
      {"Programs\\Velmora DPS", 18, {"Programs\\Velmora", "DPS"}},
  };
  for (const auto& c : cases) EXPECT_EQ(lines_of(c.text, c.width), c.lines) << c.text << " in " << c.width;
}

TEST(LineBreak, FindsPathsByTheirRootsUpToAForbiddenCharacter) {
  const struct {
    const char* text;
    std::vector<TextSpan> paths;
  } cases[] = {
      {"C:\\Velmora DPS Meter", {{0, 20}}},
      {"C:\\Velmora DPS Meter\\app.exe: Access is denied.", {{0, 28}}},
      {"Echec : D:/Jeux/Velmora", {{8, 23}}},
      {"\\\\?\\C:\\a\\b", {{0, 10}}},
      {"\\\\server\\share", {{0, 14}}},
      {"HKCU\\Software\\Velmora: x", {{0, 21}}},
      {"HKEY_CURRENT_USER\\Software", {{0, 26}}},
      {"\u5931\u6557\uFF1AC:\\a", {{9, 13}}},  // 失敗：C:\a
      {"C:\\a\nC:\\b", {{0, 4}, {5, 9}}},
      {"C:\\a <C:\\b>", {{0, 4}, {6, 10}}},  // not the space before "<"
      {"C: and C:x, HK\\, HKCUx\\, xHKCU\\a, Programs\\Velmora", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(find_paths(c.text), c.paths) << c.text;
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
      {0xAC00, 0xB098, false},  // 가나: Korean breaks between words
      {' ', 0xAC00, true},      {0xAC00, 0x5B89, true},  // 가安
      {0x3131, 0x3132, false},  // ㄱㄲ
      {0x20BB7, 0x3042, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(may_break_between(c.before, c.after), c.may) << std::hex << "U+" << static_cast<unsigned>(c.before) << " U+" << static_cast<unsigned>(c.after);
  }
}

}  // namespace
}  // namespace setup
