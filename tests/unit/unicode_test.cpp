/*
 * Tests the text primitives: conversion between UTF-8 and UTF-16, full lower-casing, and white
 * space detection and trimming. Malformed input is expected to yield U+FFFD in the result rather
 * than an error. Lower-casing and trimming take and return UTF-8, so their cases compare whole
 * strings.
 */
#include "base/unicode.h"
#include "base/utf.h"

#include <gtest/gtest.h>

namespace setup {
namespace {

// The characters take one to four bytes in UTF-8, and U+1F600 needs a surrogate pair in UTF-16, so
// both length changes are exercised.
TEST(Utf, RoundTripsEveryPlane) {
  const std::wstring wide = L"A\u00E9\u0416\u4E2D\U0001F600z";
  const std::string narrow = utf8_from_utf16(wide);
  EXPECT_EQ(narrow, "A\u00E9\u0416\u4E2D\U0001F600z");
  EXPECT_EQ(utf16_from_utf8(narrow), wide);
}

TEST(Utf, UnpairedSurrogatesBecomeReplacementCharacters) {
  // The literal is split because `b` is a hexadecimal digit and would otherwise be read as part of
  // the escape.
  EXPECT_EQ(utf8_from_utf16(std::wstring(L"a\xD800" L"b")), "a\uFFFDb");
  EXPECT_EQ(utf8_from_utf16(std::wstring(L"\xDC00")), "\uFFFD");
  EXPECT_EQ(utf8_from_utf16(std::wstring(L"x\xD83D")), "x\uFFFD");      // high at the end
  EXPECT_EQ(utf8_from_utf16(std::wstring(L"\xDE00\xD83D")), "\uFFFD\uFFFD");  // reversed pair
}

TEST(Utf, BrokenUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(utf16_from_utf8("a\xFF" "b"), L"a\xFFFD" L"b");
  EXPECT_EQ(utf16_from_utf8("\xC3"), L"\xFFFD");                 // cut short
  // Three bytes give a single U+FFFD: the broken sequence is replaced as a whole, not byte by
  // byte.
  EXPECT_EQ(utf16_from_utf8("\xE0\x80\xAF"), L"\xFFFD");         // overlong
  EXPECT_EQ(utf16_from_utf8("\xED\xA0\x80"), L"\xFFFD");         // encoded surrogate
  EXPECT_EQ(utf16_from_utf8("\xC3x"), L"\xFFFDx");               // the next byte is kept
}

struct LowerCase {
  const char* in;
  const char* out;
};

class LowerTest : public testing::TestWithParam<LowerCase> {};

TEST_P(LowerTest, FullMapping) { EXPECT_EQ(to_lower_full(GetParam().in), GetParam().out); }

// Lower-casing can change the length in bytes: U+0130 grows from two to three, while the Kelvin
// sign shrinks from three to one. Sigma depends on its neighbours, and one standing alone takes
// the medial form because no letter precedes it.
INSTANTIATE_TEST_SUITE_P(
    Table, LowerTest,
    testing::Values(LowerCase{"C:\\USERS\\Anna", "c:\\users\\anna"},
                    LowerCase{"\u0414\u041E\u041A\u0423\u041C\u0415\u041D\u0422\u042B", "\u0434\u043E\u043A\u0443\u043C\u0435\u043D\u0442\u044B"},
                    LowerCase{"\u00C9T\u00C9", "\u00E9t\u00E9"},
                    // İ has a two-code-point lower case.
                    LowerCase{"\u0130", "i\u0307"},
                    // Outside the BMP: Deseret capital long I.
                    LowerCase{"\U00010400", "\U00010428"},
                    // Final sigma at the end of a word, medial sigma inside.
                    LowerCase{"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"},
                    LowerCase{"\u03A3\u0391\u03A3 X", "\u03C3\u03B1\u03C2 x"},
                    LowerCase{"\u03A3", "\u03C3"},
                    // Kelvin sign and Angstrom sign lower to k and å.
                    LowerCase{"\u212A\u212B", "k\u00E5"},
                    LowerCase{"\u00DF", "\u00DF"}));

TEST(WhiteSpace, UsesTheUnicodeProperty) {
  for (char32_t c : {U' ', U'\t', U'\n', U'\r', U'\v', U'\f', U'\u0085', U'\u00A0', U'\u1680', U'\u2000',
                     U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'}) {
    EXPECT_TRUE(is_white_space(c)) << std::hex << static_cast<unsigned>(c);
  }
  // Zero-width characters such as U+200B and U+FEFF lack the property despite being invisible, so
  // trimming leaves them in place.
  for (char32_t c : {U'a', U'\u200B', U'\uFEFF', U'\u180E', U'_', U'\0'}) {
    EXPECT_FALSE(is_white_space(c)) << std::hex << static_cast<unsigned>(c);
  }
}

TEST(WhiteSpace, TrimsBothEndsOnly) {
  EXPECT_EQ(trim_white_space("  a b  "), "a b");
  EXPECT_EQ(trim_white_space("\u3000\u00A0C:\\x\u2028"), "C:\\x");
  EXPECT_EQ(trim_white_space(" \t "), "");
  EXPECT_EQ(trim_white_space(""), "");
  EXPECT_EQ(trim_white_space("\u200Bx\u200B"), "\u200Bx\u200B");
}

}  // namespace
}  // namespace setup
