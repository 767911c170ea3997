// Unicode text rules for comparing paths and trimming user input.
//
// Lower-casing is the full Unicode mapping, not Windows' simple per-unit one:
// it maps İ to i + U+0307, handles code points outside the BMP, and lowers a
// capital sigma at the end of a word to ς (Final_Sigma). Language-specific
// rules (Turkish, Lithuanian) are not applied. White space is the Unicode
// White_Space property (so U+00A0, U+3000 and U+2028 count, U+200B does not).
#pragma once

#include <string>
#include <string_view>

namespace setup {

std::string to_lower_full(std::string_view utf8);
bool is_white_space(char32_t code);
// The text without leading and trailing Unicode white space.
std::string_view trim_white_space(std::string_view utf8);
// ASCII letters folded to lower case; every other byte unchanged.
std::string to_lower_ascii(std::string_view text);

}  // namespace setup
