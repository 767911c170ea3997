/*
 * Builds each text from its lowest digit, working leftwards.
 */
#include "base/digits.h"

namespace setup {

std::string decimal_text(std::uint64_t value, int width) {
  std::string digits;
  // The body runs once even for 0, giving "0".
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + value % 10));
    value /= 10;
  } while (value != 0);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  return digits;
}

std::string hex32_text(std::uint32_t value) {
  std::string text = "0x00000000";
  // 0x1F writes F, then 1: 0x0000001F. Eight digits at most.
  for (std::size_t i = text.size(); value != 0; value >>= 4) text[--i] = "0123456789ABCDEF"[value & 0xF];
  return text;
}

}  // namespace setup
