// UTF-8 <-> UTF-16 conversion.
//
// The program keeps all text in UTF-8 and converts to UTF-16 only right at a
// Windows call. Text coming from Windows may hold unpaired surrogates (file
// names and registry data are not checked by the system); they become U+FFFD,
// so the result is always valid UTF-8. Invalid UTF-8 input (never produced
// inside the program) likewise becomes U+FFFD per broken sequence.
#pragma once

#include <string>
#include <string_view>

namespace setup {

std::string utf8_from_utf16(std::wstring_view text);
std::wstring utf16_from_utf8(std::string_view text);

// Decodes the UTF-8 sequence at text[pos], advancing pos past it. A broken
// sequence yields U+FFFD and advances by at least one byte.
char32_t decode_utf8(std::string_view text, std::size_t& pos);
void append_utf8(std::string& out, char32_t code);

}  // namespace setup
