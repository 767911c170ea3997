/*
 * Pins the text forms of two number helpers, a decimal one with a minimum width and a hexadecimal
 * one of fixed width.
 */
#include "base/digits.h"

#include <gtest/gtest.h>

namespace setup {
namespace {

TEST(Digits, DecimalPadsToTheWidthAndNeverCuts) {
  const struct {
    std::uint64_t value;
    // A minimum: 7 at width 2 gains a zero, 12345 at width 2 keeps all five digits.
    int width;
    const char* text;
  } cases[] = {
      {0, 1, "0"}, {0, 3, "000"}, {7, 2, "07"}, {2026, 4, "2026"}, {12345, 2, "12345"},
      {18446744073709551615ull, 1, "18446744073709551615"},
  };
  for (const auto& c : cases) EXPECT_EQ(decimal_text(c.value, c.width), c.text) << c.value << " width " << c.width;
}

TEST(Digits, HexHasEightUpperCaseDigits) {
  EXPECT_EQ(hex32_text(0), "0x00000000");
  EXPECT_EQ(hex32_text(0x1F), "0x0000001F");
  EXPECT_EQ(hex32_text(0x80070005u), "0x80070005");
  EXPECT_EQ(hex32_text(0xFFFFFFFFu), "0xFFFFFFFF");
}

}  // namespace
}  // namespace setup
