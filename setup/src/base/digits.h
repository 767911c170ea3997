// Numbers as text, without the C library's printf (whose portable MinGW
// version, with its floating-point code, would be linked in for a few
// integers): fixed-width decimal and hexadecimal digits.
#pragma once

#include <cstdint>
#include <string>

namespace setup {

// The value in decimal, zero-padded to at least `width` digits.
std::string decimal_text(std::uint64_t value, int width = 1);

// "0x" and the value in eight upper-case hexadecimal digits, as Windows
// writes an HRESULT or a CRC.
std::string hex32_text(std::uint32_t value);

}  // namespace setup
